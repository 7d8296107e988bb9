/*
 * Runs arrows through a fixed array of slots: missile_fire fills the first free one, and
 * missiles_step advances those in use and frees a slot when its flight ends. Hits are appended to
 * out without resetting its count, so the caller clears the list beforehand. A hit carries copies
 * of the shot and ammunition values, which lets missile_damage work after the slot has been
 * reused.
 */
#include "world/missiles.h"

#include <cmath>
#include <cstring>

// One 2048th of a full turn, 2 * pi / 2048.
static constexpr f64 UNITS_TO_RADIANS = 0.0030679615757712823;
static constexpr i32 SHORT_BOW = 8;
static constexpr i32 LONG_BOW = 9;

void missiles_clear(Missile *missiles)
{
    memset(missiles, 0, sizeof(Missile) * MISSILE_SLOTS);
}

int missile_fire(Missile *missiles, const MissileShot *shot, const f32 start[3], i32 pitch, i32 heading,
                 const Mat3 *rotation, i32 ammo_material)
{
    for (u32 i = 0; i < MISSILE_SLOTS; i++) {
        Missile *m = &missiles[i];
        if (m->in_use) continue;
        *m = Missile{};
        m->in_use = 1;
        m->shot = *shot;
        memcpy(m->pos, start, sizeof m->pos);
        f64 h = (heading & 2047) * UNITS_TO_RADIANS, p = (pitch & 2047) * UNITS_TO_RADIANS;
        // The horizontal part has length 1 whatever the heading, so the length lies between 1 and
        // the square root of 2 and the division is never by zero. It also limits the slope: pitch
        // 512 at heading 0 gives (0, 1, 1) / 1.414, which is 45 degrees down.
        f64 d[3] = {sin(h), sin(p), cos(h)};
        f64 len = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int k = 0; k < 3; k++) m->dir[k] = (f32)(d[k] / len);
        if (rotation) m->rotation = *rotation;
        else m->rotation = Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        m->ammo_material = ammo_material;
        return 1;
    }
    return 0;
}

static f32 dist_sq(const f32 a[3], const f32 b[3])
{
    f32 dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// The first live, visible monster within reach of the point, -1 none.
static i32 monster_at(const Monster *monsters, u32 count, const f32 p[3])
{
    for (u32 i = 0; i < count; i++) {
        const Monster *mo = &monsters[i];
        if (mo->dead || mo->removed || !mo->visible) continue;
        f32 pos[3] = {mo->body.x, mo->body.y, mo->body.z};
        // Both sides stay squared, which spares a square root for each monster.
        if (dist_sq(pos, p) <= MISSILE_HIT_RADIUS * MISSILE_HIT_RADIUS) return (i32)i;
    }
    return -1;
}

void missiles_step(Missile *missiles, u32 dt, const CollisionWorld *world, const Monster *monsters,
                   u32 monster_count, const f32 player[3], RngState *rng, MissileHits *out)
{
    for (u32 i = 0; i < MISSILE_SLOTS; i++) {
        Missile *m = &missiles[i];
        if (!m->in_use) continue;
        if (dist_sq(m->pos, player) > MISSILE_RANGE * MISSILE_RANGE) {
            m->in_use = 0;
            continue;
        }
        f32 step = (f32)dt * MISSILE_SPEED;
        f32 end[3] = {m->pos[0] + m->dir[0] * step, m->pos[1] + m->dir[1] * step, m->pos[2] + m->dir[2] * step};
        // A part below 1 shortens this step and makes it the arrow's last; monsters along the
        // shortened way can still be hit.
        f32 part = collision_range_fraction(m->pos, end, player, MISSILE_RANGE);
        bool last = part < 1;
        step *= part;
        f32 a[3] = {m->pos[0], m->pos[1] - MISSILE_RAISE, m->pos[2]};
        f32 b[3] = {a[0] + m->dir[0] * step, a[1] + m->dir[1] * step, a[2] + m->dir[2] * step};
        f32 fraction = 1;
        i32 object = -1;
        bool blocked = world && collision_line_of_sight(world, a, b, &fraction, &object);

        i32 hit = -1;
        for (u32 k = 0; k < MISSILE_SUBSTEPS && monsters && hit < 0; k++) {
            // Samples start at the current position and stop one tenth short of the end, which the
            // next step tests as its own start. With dt 50 the step is 80 units and the samples
            // lie 8 apart, far closer than the hit radius.
            f32 along = (f32)k * step / (f32)MISSILE_SUBSTEPS;
            f32 p[3] = {m->pos[0] + m->dir[0] * along, m->pos[1] + m->dir[1] * along,
                        m->pos[2] + m->dir[2] * along};
            hit = monster_at(monsters, monster_count, p);
        }
        if (hit >= 0) {
            // With the list full the hit goes unrecorded and no random number is drawn, but the
            // arrow still ends.
            if (out->count < MISSILE_HITS_MAX) {
                MissileHit *h = &out->hits[out->count++];
                h->missile = i;
                h->monster = hit;
                h->lucky = rng_range(rng, 1, 100) < 50;
                h->shot = m->shot;
                h->ammo_material = m->ammo_material;
            }
            m->in_use = 0;
            continue;
        }
        if (blocked || last) {
            m->in_use = 0;
            continue;
        }
        for (int k = 0; k < 3; k++) m->pos[k] += m->dir[k] * step;
    }
}

i32 missile_damage(const MissileShot *shot, i32 ammo_material, i32 armour, RngState *rng)
{
    // A roll of 10 with percent 50, base 3 and ammunition 2 gives 3 + 15 + 2 - 2 = 18. A short bow
    // drawn at 80 adds 4, and armour 5 leaves 17.
    i32 r = rng_range(rng, shot->damage_min, shot->damage_max);
    i32 d = shot->base + r * (shot->percent + 100) / 100 + ammo_material - 2;
    // Strength below the bow's mark takes damage away, though the division drops fractions: 57 on
    // a short bow still changes nothing, 55 costs 1.
    if (shot->weapon_kind == SHORT_BOW) d += (shot->draw - 60) / 5;
    else if (shot->weapon_kind == LONG_BOW) d += (shot->draw - 70) / 5;
    return d - armour;
}
