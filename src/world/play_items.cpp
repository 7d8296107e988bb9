// The items' side of play: what the special objects see of the carried
// items, the floor items shown as models, and the items the Use action
// finds.
#include <cmath>
#include <cstdlib>

#include "core/log.h"
#include "world/play.h"

static constexpr f32 FLOOR_ITEM_MIN_RADIUS = 16.0f;
static constexpr u32 MODEL_ROOM_EXTRA = 18;  // the weapon in hand's parts

// Both tests must pass: an item at ITEM_LOC_NOWHERE, where consume leaves a used one, is turned
// away before its location is resolved. The resolved kind and value are dropped, as only success
// matters here.
static bool carried(const ItemStore *s, u32 i)
{
    ItemLocationKind k;
    u32 v;
    return s->records[i].location_kind != ITEM_LOC_NOWHERE && item_location_resolve(s, i, &k, &v);
}

// A carried item of a base whose magic or number is the variant (-1 any):
// a sigil stone answers by its sigil number, which every stone has, where
// its magic is only set when a definition of that id exists.
static i32 find_carried(void *user, i32 base, i32 variant)
{
    const ItemStore *s = ((PlayWorld *)user)->items;
    for (u32 i = 0; s && i < s->count; i++) {
        const ItemDesc *d = &s->records[i].desc;
        if (d->base != base || !carried(s, i)) continue;
        if (variant < 0 || d->magic == variant || d->number == variant) return (i32)i;
    }
    return -1;
}

static u32 count_carried(void *user, i32 base)
{
    const ItemStore *s = ((PlayWorld *)user)->items;
    u32 n = 0;
    // A quantity of 0 or 1 counts as one item, so three matching records with quantities 3, 0 and
    // 1 give 5.
    for (u32 i = 0; s && i < s->count; i++)
        if (s->records[i].desc.base == base && carried(s, i))
            n += s->records[i].desc.quantity > 1 ? (u32)s->records[i].desc.quantity : 1;
    return n;
}

static void consume(void *user, i32 item)
{
    PlayWorld *w = (PlayWorld *)user;
    if (!w->items || item < 0 || (u32)item >= w->items->count) return;
    ItemRecord *r = &w->items->records[item];
    if (r->desc.quantity > 1) {
        r->desc.quantity--;
        return;
    }
    // The last of a stack keeps its record and only moves to nowhere, so the indexes of the other
    // items stay valid.
    r->location_kind = ITEM_LOC_NOWHERE;
    r->location_value = 0;
    r->worn = r->secondary = 0;
}

SpecialItems play_special_items(PlayWorld *w)
{
    SpecialItems items{};
    if (!w->items) return items;
    items.find_carried = find_carried;
    items.count_carried = count_carried;
    items.consume = consume;
    // The callbacks cast user back to PlayWorld, so it must be this record.
    items.user = w;
    return items;
}

static bool loose_on_floor(const ItemRecord *r)
{
    return r->location_kind == ITEM_LOC_FLOOR && r->level_object < 0;
}

void play_floor_items_rebuild(PlayWorld *w)
{
    LevelScene *s = w->scene;
    ItemStore *items = w->items;
    // A holder whose item has gone loses its picture and its collision together; otherwise an
    // unseen object would still block the way.
    for (u32 i = 0; items && i < w->floor_item_holder_count; i++) {
        i32 object = (i32)w->floor_item_holders[i];
        if (item_find_on_object(items, object) >= 0) continue;
        if (s && s->renderer) render_show_object(s->renderer, (u32)object, 0);
        collision_object_disable(&w->collision, object);
    }
    u32 loose = 0;
    for (u32 i = 0; items && i < items->count; i++) loose += loose_on_floor(&items->records[i]);
    // Five loose items ask for 5 + 1 + 18 = 24 models, which leaves room for the weapon models
    // appended later.
    u32 wanted = loose + 1 + MODEL_ROOM_EXTRA;
    if (wanted > w->model_capacity) {
        // On failure realloc leaves the old block valid, so the result is tested before the
        // pointer and capacity are replaced.
        RenderModel *grown = (RenderModel *)realloc(w->models, (u64)wanted * sizeof(RenderModel));
        if (!grown) return;  // the old list stays
        w->models = grown;
        w->model_capacity = wanted;
    }
    u32 n = 0;
    i32 first = s ? s->first_item_object : -1;
    for (u32 i = 0; items && i < items->count; i++) {
        const ItemRecord *r = &items->records[i];
        if (!loose_on_floor(r)) continue;
        i32 model = item_model_object(w->catalog, &r->desc, first);
        // Skipping items without a model can only make n smaller than loose, so the writes stay
        // within the room reserved above.
        if (model < 0) continue;
        RenderModel *m = &w->models[n++];
        const i32 angles[3] = {0, 0, 0};
        const f32 position[3] = {r->x, r->y, r->z};
        m->object = (u32)model;
        mesh_object_placement(&m->placement, angles, position);
        m->on_top = 0;
    }
    // This count marks where the floor models end; play_models_show starts from it on each call,
    // so weapon models replace the previous ones instead of piling up.
    w->floor_model_count = n;
    w->model_count = n;
    play_models_show(w);
}

void play_models_show(PlayWorld *w)
{
    LevelScene *s = w->scene;
    if (!s || !s->renderer) return;
    // The weapon in hand and the arrows in flight follow the floor items.
    w->model_count = w->floor_model_count;
    // The weapon models get only the capacity left behind the floor models, and the list is never
    // grown here.
    if (w->models && w->model_capacity > w->model_count)
        w->model_count += play_weapon_models(w, w->models + w->model_count, w->model_capacity - w->model_count);
    if (render_set_models(s->renderer, w->models, w->model_count) != STATUS_OK)
        log_message(LOG_WARN, "cannot show the dropped items");
}

i32 play_floor_item_on_ray(const PlayWorld *w, const f32 start[3], const f32 dir[3], f32 *reach)
{
    const ItemStore *items = w->items;
    i32 first = w->scene ? w->scene->first_item_object : -1;
    i32 hit = -1;
    for (u32 i = 0; items && i < items->count; i++) {
        const ItemRecord *r = &items->records[i];
        if (!loose_on_floor(r)) continue;
        i32 model = item_model_object(w->catalog, &r->desc, first);
        if (model < 0) continue;
        f32 d[3] = {r->x - start[0], r->y - start[1], r->z - start[2]};
        // f is the distance along the ray to the point nearest the item, which holds only when dir
        // has unit length. Items behind the start give f of 0 or less.
        f32 f = d[0] * dir[0] + d[1] * dir[1] + d[2] * dir[2];
        if (f <= 0 || f >= *reach) continue;
        // Subtracting first turns the object index back into the item model number that indexes
        // the scales.
        f32 scale = w->item_model_scales ? w->item_model_scales[model - first] : 0;
        f32 radius = scale > FLOOR_ITEM_MIN_RADIUS ? scale : FLOOR_ITEM_MIN_RADIUS;
        // The squared distance from the ray, by Pythagoras: an item 100 ahead and 12 aside gives
        // 10144 - 10000 = 144, within the smallest radius's 256. Each hit shortens *reach, so a
        // later item must be strictly nearer to win.
        f32 off = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - f * f;
        if (off > radius * radius) continue;
        hit = (i32)i;
        *reach = f;
    }
    return hit;
}

static u64 place_of(ItemLocationKind kind, u32 value)
{
    // The value is widened before the shift, since shifting a 32-bit number by 32 is undefined.
    return (u64)kind | ((u64)value << 32);
}

bool play_object_open_items(PlayWorld *w, i32 object)
{
    if (!w->items || !w->hooks.open_inventory || object < 0) return false;
    // A holder opens on its own contents with nothing selected; this is asked first, so an item
    // shown on the same object does not decide the place.
    if (item_store_is_holder(w->items, (u32)object)) {
        w->hooks.open_inventory(w->hooks.user, place_of(ITEM_LOC_OBJECT, (u32)object), -1);
        return true;
    }
    i32 item = item_find_on_object(w->items, object);
    if (item < 0) return false;
    const ItemRecord *r = &w->items->records[item];
    // The inventory opens on the place the item's record names, not on the object, with that item
    // selected.
    w->hooks.open_inventory(w->hooks.user, place_of(r->location_kind, r->location_value), item);
    return true;
}
