/*
 * Runs the weapon in hand through timed states: SWING_TABLE gives each state's duration and
 * successor, and swing_step moves on once the time is up. swing_ready puts a weapon into the
 * record, while swing_queue and swing_put_away only leave a request in queued, which waits until a
 * state ends that looks at the queue. A missile weapon bypasses the table: swing_step hands it to
 * bow_step, which lowers an angle after a shot and raises it again. Every call must be given times
 * from the same clock, since durations are differences from state_start and last_time.
 */
#include "world/swing.h"

#include <cstring>

static constexpr i32 WALK_MS = 1000;
static constexpr i32 MAX_TRANSITIONS = 8;
// The way up from BOW_LOW_ANGLE is 2048 - 1336 = 712 units, so it takes 712 * 1000 / 512, about
// 1391 ms.
static constexpr i32 BOW_RISE_DIVISOR = 1000;  // ms per 512 units on the way up
static constexpr i32 BOW_DELAY_SANE = 10000;
static constexpr i32 FIRST_MISSILE_KIND = 8;
static constexpr i32 LAST_MISSILE_KIND = 10;

// duration, next, mirror; x, y, z: amplitude, phase, travel; three angles:
// start, travel.
const i32 SWING_TABLE[SWING_STATES][SWING_ROW] = {
    {110, 101, 0, 0, 0, 0, 1, 0, 2047, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1000, 101, 1, 0, 0, 0, 0, 0, 0, 30, 0, 2047, 0, 60, 0, 0, 0, 0},
    {1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1536, 512, 0, 0, 0, 0},
    {1000, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -512, 0, 0, 0, 0},
    {75, 101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -512, 0, 0, 0, 0},
    {300, 6, 0, -300, 768, 512, -100, 512, 1, 100, 512, 1, 0, 0, 1818, 460, 1536, 1},
    {75, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1536, 512, 0, 0, 0, 0},
    {300, 6, 1, 0, 0, 0, -100, 512, 512, 300, 512, 1, 300, -500, 1950, 1, 0, 0},
    {300, 6, 0, -300, 768, -512, -100, 512, 1, 100, 512, 1, 230, -460, 1818, 460, 1792, 1},
    {400, 6, 0, -150, 512, 1, 0, 0, 0, 300, 0, 800, 0, 0, 0, 0, 0, 512},
    {300, 6, 0, -300, 256, 512, -100, 512, 1, 100, 512, 1, 0, 0, 230, -460, 512, 1},
    {300, 6, 0, -300, 256, 512, -100, 512, 1, 100, 512, 1, 230, -460, 230, -460, 256, 1},
    {300, 14, 0, -60, 512, 1, 0, 0, 0, 100, 512, 1, 0, 420, 0, 0, 0, 0},
    {150, 101, 0, -60, 512, 1, 0, 0, 0, 100, 512, 1, 420, -420, 0, 0, 0, 0},
    {300, 102, 0, -160, 0, 512, 0, 0, 0, 240, 512, 1, 420, 1, 512, 1, 0, 0},
};

// States 5 and 7..11. SWING_RECOVER is 6 and lies between them, so a plain range test would let it
// strike.
static bool is_swing(i32 state)
{
    return state == SWING_SLASH_RIGHT || (state >= SWING_CHOP && state <= SWING_SLASH_UP);
}

i32 swing_state_time(const SwingState *s, i32 state)
{
    if (state < 0 || state >= SWING_STATES) return s->delay;
    i32 t = SWING_TABLE[state][0];
    // A power below 1 keeps the table's time: a chop lasts 300 ms unless, say, 450 was queued for
    // it.
    if (is_swing(state) && s->power[state] >= 1) t = s->power[state];
    return t + s->delay;
}

void swing_reset(SwingState *s)
{
    memset(s, 0, sizeof *s);
    // Zero is a valid weapon kind and a valid state, so "none" has to be -1 in these three.
    s->weapon = -1;
    s->queued = -1;
    s->queued_swing = -1;
}

void swing_ready(SwingState *s, i32 kind, u32 now, i32 extra_ms)
{
    i32 power[SWING_STATES];
    memcpy(power, s->power, sizeof power);
    swing_reset(s);
    memcpy(s->power, power, sizeof power);
    // Without this the first step would take all the time since 0 as its frame.
    s->last_time = now;
    // The unsigned comparison turns away negative kinds together with those past the table.
    if ((u32)kind < (u32)SWING_WEAPON_KINDS) {
        s->weapon = kind;
        s->state = SWING_READY;
        s->state_start = now;
        s->delay = extra_ms;
        s->missile = kind >= FIRST_MISSILE_KIND && kind <= LAST_MISSILE_KIND;
    }
}

i32 swing_put_away(SwingState *s, i32 target_kind, bool arrows_carried, u32 now)
{
    // A missile target never queues anything here; the weapon in hand stays as it is whichever
    // value is returned.
    if (target_kind >= FIRST_MISSILE_KIND && target_kind <= LAST_MISSILE_KIND) return arrows_carried ? 0 : 2;
    if (target_kind < 0 || s->weapon < 0) return 0;
    if (s->missile) {
        // The bow has no put-away pose of its own: the sword machine takes
        // over from a clean state.
        s->missile = 0;
        s->state = 0;
        s->delay = 0;
        s->strike_done = 0;
        s->cut_short = 0;
        s->state_start = now;
    }
    s->queued = SWING_PUT_AWAY;
    return 1;
}

// A request already queued makes the weapon busy. A bow never counts as idle either, because its
// state stays SWING_READY, so swing_queue refuses it.
bool swing_is_idle(const SwingState *s)
{
    return s->weapon >= 0 && s->queued < 0 &&
           (s->state == SWING_IDLE || s->state == SWING_WALK || s->state == SWING_RECOVER);
}

bool swing_queue(SwingState *s, i32 swing_state, i32 power_ms)
{
    if (!swing_is_idle(s) || !is_swing(swing_state)) return false;
    s->power[swing_state] = power_ms;
    s->queued_swing = swing_state;
    s->queued = SWING_LEAD_IN;
    // Walking lasts 1000 ms and would hold the swing up, so it is cut off. Idle runs out by itself
    // within 110 ms.
    if (s->state == SWING_WALK) s->cut_short = 1;
    return true;
}

static void start_state(SwingState *s, i32 state, u32 now)
{
    s->state = state;
    s->state_start = now;
    s->cut_short = 0;
}

// Falls 512 units in 1500 - 10 * speed ms, carrying the division's remainder so that short frames
// lose nothing. At speed 50 that is 1000 ms: a 16 ms frame gives 8192 / 1000 = 8 units and leaves
// 192 for the next.
static void bow_sink(SwingState *s, i32 dt, i32 speed)
{
    i32 r = 1500 - 10 * speed;
    if (r < 1) r = 1;
    i64 v = (i64)dt * 512 + s->bow_remainder;
    s->bow_angle -= (i32)(v / r);
    s->bow_remainder = (i32)(v % r);
    if (s->bow_angle < BOW_LOW_ANGLE) {
        // After a shot the phase becomes 1 and the bow rises again; a bow lowered only by a wall
        // gets 0. The flag must be read before it is cleared.
        s->bow_phase = s->bow_fired;
        s->bow_fired = 0;
        s->bow_angle = BOW_LOW_ANGLE;
        s->bow_remainder = 0;
    }
}

// Whether the rise ended at rest.
static bool bow_rise(SwingState *s, i32 dt)
{
    i64 v = (i64)dt * 512 + s->bow_remainder;
    s->bow_angle += (i32)(v / BOW_RISE_DIVISOR);
    s->bow_remainder = (i32)(v % BOW_RISE_DIVISOR);
    if (s->bow_angle >= 2048) {
        s->bow_angle = 0;
        s->bow_phase = 0;
        s->bow_remainder = 0;
        return true;
    }
    return false;
}

static u32 bow_shot(SwingState *s, const SwingInput *in)
{
    if (s->bow_angle != 0 || in->blocked || s->bow_fired || !in->fire || in->pacified) return 0;
    s->bow_fired = 1;
    // One unit short of a full turn: 0 would mean at rest, and the next step has to find an angle
    // to sink from.
    s->bow_angle = 2047;
    return SWING_ARROW;
}

static u32 bow_step(SwingState *s, i32 dt, const SwingInput *in)
{
    if (s->delay != 0) {
        // Once the wait is overrun the difference is negative, which as unsigned is huge and ends
        // the wait: 10 ms left and a 16 ms frame go straight on to the code below.
        if ((u32)(s->delay - dt) <= (u32)BOW_DELAY_SANE) {
            s->delay -= dt;
            return 0;
        }
        s->delay = 0;
    }
    if (s->bow_angle != 0) {
        if (!s->bow_fired && !in->blocked) {
            s->bow_phase = 1;
            // A rise that reaches rest may shoot in the same step, so a press on that very frame
            // still counts.
            bool at_rest = s->bow_angle >= BOW_LOW_ANGLE && bow_rise(s, dt);
            return at_rest ? bow_shot(s, in) : 0;
        }
        s->bow_phase = -1;
        if (s->bow_angle >= BOW_LOW_ANGLE) bow_sink(s, dt, in->speed);
        return 0;
    }
    if (in->blocked) {
        s->bow_angle = BOW_LOW_ANGLE;
        s->bow_phase = 0;
        s->bow_remainder = 0;
        return 0;
    }
    if (s->bow_fired) return 0;
    if (s->bow_phase == -1) s->bow_phase = 1;
    return bow_shot(s, in);
}

u32 swing_step(SwingState *s, u32 now, const SwingInput *in)
{
    // The unsigned difference survives the clock wrapping round; a clock that went backwards
    // counts as no time.
    i32 dt = (i32)(now - s->last_time);
    if (dt < 0) dt = 0;
    s->last_time = now;
    if (s->weapon < 0) return 0;
    if (s->missile) return bow_step(s, dt, in);

    if (in->blocked) {
        if (s->state == SWING_IDLE || s->state == SWING_WALK)
            start_state(s, SWING_LOWER, now);
        else if (s->queued != SWING_PUT_AWAY)
            s->queued = SWING_LOWER;
    }

    u32 result = 0;
    for (i32 n = 0; n < MAX_TRANSITIONS; n++) {
        if (s->state == SWING_IDLE && in->moved) start_state(s, SWING_WALK, now);
        if (s->state < 0 || s->state >= SWING_STATES) return result;
        i32 t = swing_state_time(s, s->state);
        i32 elapsed = (i32)(now - s->state_start);

        bool ends = s->cut_short || elapsed >= t;
        // A swing strikes once, on the first step past its half: after 150 ms for one of 300. When
        // a long frame passes the half and the end together, the strike is kept in result while
        // the state changes.
        if (!s->strike_done && elapsed > t / 2) {
            s->strike_done = 1;
            if (is_swing(s->state)) {
                if (!ends) return result | SWING_STRIKE;
                result |= SWING_STRIKE;
            }
        }
        if (!ends) return result;

        i32 from = s->state;
        s->delay = 0;
        s->strike_done = 0;
        i32 next = SWING_TABLE[from][1];
        if (from == SWING_LEAD_IN) {
            // The lead-in goes on to the chosen swing; with none waiting it looks at the queue as
            // other states do.
            next = s->queued_swing >= 0 ? s->queued_swing : SWING_NEXT_QUEUED;
            s->queued_swing = -1;
        } else if (from == SWING_PUT_AWAY) {
            s->weapon = -1;
            return result | SWING_AWAY;
        }

        if (next == SWING_NEXT_HOLD) {
            if (s->queued == SWING_PUT_AWAY) {
                // A weapon switch asked for at the wall is never lost: the
                // weapon goes away from where it is held.
                s->queued = -1;
                start_state(s, SWING_PUT_AWAY, now);
                continue;
            }
            if (in->blocked) {
                // Sets the clock so that the state is over again 1 ms from now. With t = 300 and
                // now = 5000 the start becomes 4701, so a step at 5001 tests the wall anew instead
                // of waiting 300 ms.
                s->state_start = now + 1 - (u32)t;
                s->cut_short = 0;
                return result;
            }
            // The wall kept SWING_LOWER queued during the hold; left there, it would lower the
            // weapon again right after the raise.
            s->queued = -1;
            start_state(s, SWING_RAISE, now);
        } else if (next == SWING_NEXT_AWAY) {
            s->weapon = -1;
            return result;
        } else if (next == SWING_NEXT_QUEUED) {
            if (s->queued >= 0) {
                i32 q = s->queued;
                s->queued = -1;
                start_state(s, q, now);
            } else {
                start_state(s, in->moved ? SWING_WALK : SWING_IDLE, now);
            }
        } else {
            start_state(s, next, now);
        }
    }
    return result;
}
