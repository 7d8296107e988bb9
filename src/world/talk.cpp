/*
 * Finds out who speaks for a thing and opens the talk with them. The creature codes are filled
 * first and the stage variants after them, because the variants are matched against the codes;
 * talk_speaker_find then builds a name from both, and talk_session_start loads the tables whose
 * files begin with that name. A session's tables live in its own arena, so ending the session
 * releases them together.
 */
#include "world/talk.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/strings.h"

void talk_codes_from_creatures(TalkCodes *codes, const CreatureTable *table)
{
    memset(codes, 0, sizeof *codes);
    // Creature code 0 is a real kind, so a free pair needs -1 rather than the zero of the memset.
    for (u32 s = 0; s < TALK_STAGES; s++)
        for (TalkStagePair &p : codes->stages[s]) p.code = -1;
    if (!table) return;
    for (u32 k = 0; k < STORY_CREATURE_CODES && k < GX_CREATURE_KINDS; k++) {
        // The kind's sprite files begin with its code.
        const char *code = table->kinds[k].sprite_names[0];
        if (strlen(code) < 2) continue;  // too short to name talk files
        codes->creatures.codes[k][0] = (char)ascii_fold((u8)code[0]);
        codes->creatures.codes[k][1] = (char)ascii_fold((u8)code[1]);
        codes->creatures.codes[k][2] = 0;
    }
}

void talk_codes_stage_variants(TalkCodes *codes, const char *const *names, u32 count)
{
    // variants[k][d]: a control table "<code k><digit d>T.txt" exists.
    bool variants[STORY_CREATURE_CODES][TALK_STAGES + 1] = {};
    for (u32 i = 0; i < count; i++) {
        const char *n = names[i];
        // Eight characters as in "sk2T.txt": the code at 0 and 1, the digit at 2, the T at 3 and
        // the extension from 4.
        if (strlen(n) != 8 || ascii_casecmp(n + 4, ".txt") != 0 || ascii_fold((u8)n[3]) != 't') continue;
        if (n[2] < '1' || n[2] > (char)('0' + TALK_STAGES)) continue;
        i32 k = creature_code_index(&codes->creatures, n);
        if (k >= 0) variants[k][n[2] - '0'] = true;
    }
    for (u32 s = 1; s <= TALK_STAGES; s++) {
        TalkStagePair *row = codes->stages[s - 1];
        u32 used = 0;
        for (u32 k = 0; k < STORY_CREATURE_CODES && used < TALK_STAGE_PAIRS; k++) {
            // Searches downwards from the stage's number. A kind with variants 2 and 5 is absent
            // from stage 1, speaks as 2 in stages 2 to 4 and as 5 from stage 5 on.
            for (u32 d = s; d >= 1; d--) {
                if (!variants[k][d]) continue;
                row[used++] = TalkStagePair{(i32)k, (char)('0' + d)};
                break;
            }
        }
        // Overwrites the rest of the row, so pairs from an earlier call cannot linger.
        for (; used < TALK_STAGE_PAIRS; used++) row[used] = TalkStagePair{-1, 0};
    }
}

bool talk_speaker_find(const TalkCodes *codes, const char *talk_code, i32 creature, u32 stage, TalkSpeaker *out)
{
    memset(out, 0, sizeof *out);
    bool coded = creature >= 0 && creature < (i32)STORY_CREATURE_CODES;
    // Kept even when the thing's own talk code supplies the name, so such a speaker still has its
    // kind's code.
    out->creature_code = coded ? creature : -1;
    if (talk_code && talk_code[0]) {
        // The size of name cuts a longer talk code to three characters.
        snprintf(out->name, sizeof out->name, "%s", talk_code);
    } else {
        if (!coded || stage < 1 || stage > TALK_STAGES || !codes->creatures.codes[creature][0]) return false;
        const TalkStagePair *pair = nullptr;
        for (const TalkStagePair &p : codes->stages[stage - 1])
            if (p.code == creature) pair = &p;
        if (!pair) return false;
        // Code "sk" with variant '2' gives "sk2", and the prefix below becomes "SK".
        snprintf(out->name, sizeof out->name, "%s%c", codes->creatures.codes[creature], pair->variant);
    }
    for (u32 i = 0; i < 2; i++) {
        char ch = out->name[i];
        out->anim_prefix[i] = ch >= 'a' && ch <= 'z' ? (char)(ch - 'a' + 'A') : ch;
    }
    return true;
}

Status talk_load_tables(KvaArchive *archive, const char *speaker, u8 female, Arena *arena, TalkTable *control,
                        TalkTable *text, const char **entry_name)
{
    *control = TalkTable{};
    *text = TalkTable{};
    if (entry_name) *entry_name = nullptr;
    if (!archive) return STATUS_NOT_FOUND;
    std::vector<const char *> names(archive->entry_count);
    for (u32 i = 0; i < archive->entry_count; i++) names[i] = archive->entries[i].name;
    i32 text_at = -1, table_at = -1;
    dialogue_find_talk_files(names.data(), archive->entry_count, speaker, female, &text_at, &table_at);
    if (text_at < 0 || table_at < 0) return STATUS_NOT_FOUND;
    // The control table comes first, so a damaged one is reported before the text table is read.
    const KvaEntry *entries[2] = {&archive->entries[table_at], &archive->entries[text_at]};
    TalkTable *tables[2] = {control, text};
    for (u32 i = 0; i < 2; i++) {
        u8 *bytes = nullptr;
        u64 length = 0;
        Status st = kva_read(archive, entries[i], arena, &bytes, &length);
        if (st == STATUS_OK) st = talktable_parse((const char *)bytes, length, arena, tables[i]);
        // A control table that names no way into a talk can only be damaged.
        if (st == STATUS_OK && i == 0 && !dialogue_control_opens(control)) st = STATUS_MALFORMED_DATA;
        if (st != STATUS_OK) {
            // On a failure both tables are emptied, even one that parsed well. What was already
            // put into the arena stays there for the caller to free.
            if (entry_name) *entry_name = entries[i]->name;
            *control = TalkTable{};
            *text = TalkTable{};
            return st;
        }
    }
    if (entry_name) *entry_name = archive->entries[text_at].name;
    return STATUS_OK;
}

// Frees the arena before wiping the record that describes it. The session must be zeroed before
// its first use, since talk_session_start begins with this call.
void talk_session_end(TalkSession *s)
{
    arena_free(&s->arena);
    memset(s, 0, sizeof *s);
}

DialogueStart talk_session_start(TalkSession *s, KvaArchive *archive, StoryVars *vars, const CreatureCodes *codes,
                                 const TalkSpeaker *speaker, i32 speaker_id, u8 female, RngState *rng, char *reply,
                                 u64 reply_size)
{
    // This wipes the whole session, so speaker must not point into it, and thing_kind and
    // thing_index have to be set after the start.
    talk_session_end(s);
    if (reply && reply_size) reply[0] = 0;
    arena_init(&s->arena, 0);
    const char *entry_name = nullptr;
    Status st = talk_load_tables(archive, speaker->name, female, &s->arena, &s->control, &s->text, &entry_name);
    if (st != STATUS_OK) {
        talk_session_end(s);
        if (st == STATUS_NOT_FOUND) return DIALOGUE_NOTHING;  // a speaker without tables says nothing
        // The entry's name belongs to the archive and not to the arena just freed, so it can still
        // be printed.
        if (reply && reply_size)
            snprintf(reply, reply_size, "cannot talk to %s: TXT.KVA: %s: %s", speaker->name, entry_name ? entry_name : "",
                     status_text(st));
        return DIALOGUE_DAMAGED;
    }
    DialogueStart r = dialogue_start(&s->conversation, vars, codes, &s->control, &s->text, speaker_id,
                                     speaker->creature_code, rng, reply, reply_size);
    if (r != DIALOGUE_OPEN) {
        talk_session_end(s);
        return r;
    }
    s->conversation.source = entry_name;
    s->open = 1;
    s->speaker = *speaker;
    return r;
}
