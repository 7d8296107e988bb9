#include "world/body.h"

#include <cmath>
#include <cstring>

#include "core/strings.h"

// The body's shape: three spheres over the feet (centre height, radius) for
// a standing body; a ducked body's spheres shrink with its height so it
// fits where its eye fits.
static const f32 SPHERES[3][2] = {{34, 7}, {41, 11}, {65, 16}};
static const f32 LINE_HEIGHT = 30.0f;
// The last wall line runs just under the shape's top (the top sphere's
// crown), so a thin wall hanging down to any height the body fills is met.
static const f32 TOP_LINE_HEIGHT = SPHERES[2][0] + SPHERES[2][1] - 0.5f;
static const f32 FEET_SPHERE = 16.0f;
static const f32 PROBE_DEPTH = 200.0f;
static const f32 STEP_DOWN = 25.0f;
static const u32 MAX_WALL_CONTACTS = 32;
static const u32 MAX_PLATFORM_CONTACTS = 16;
static const f32 PLATFORM_GRAZE = 0.01f;  // cosine below which a move runs along a face, not into it
// A move into a face by less than that still counts once it takes the
// sphere deeper: what is left of a face's slope beyond rounding.
static const f32 PLATFORM_GRAZE_FINE = 1e-4f;
static const f32 PLATFORM_DEPTH_SLACK = 1e-6f;  // rounding in how deep a platform's sphere reaches
static const f32 STEEP_SLIDE_MAX = 32.0f;  // how far one step slides a body down a steep face
// The cosine of the walkable-slope limit: a face whose normal is nearer the
// horizontal than this is a wall, whatever the frame length.
static const f32 WALKABLE_MIN_NORMAL_Y = std::cos(BODY_MAX_SLOPE_DEGREES * 3.14159265f / 180.0f);

void body_init(Body *body, const f32 position[3], f32 yaw)
{
    memset(body, 0, sizeof *body);
    body->x = position[0];
    body->y = position[1];
    body->z = position[2];
    body->yaw = yaw;
    body->height = BODY_STAND_HEIGHT;
    body->ground_object = -1;
    body->touched_object = -1;
}

void body_eye(const Body *body, f32 out[3])
{
    out[0] = body->x;
    out[1] = body->y - body->height;
    out[2] = body->z;
}

static f32 shape_scale(f32 height)
{
    f32 s = height / BODY_STAND_HEIGHT;
    return s > 1.0f ? 1.0f : (s < 0.2f ? 0.2f : s);
}

u32 body_contacts(const CollisionWorld *world, const f32 point[3], f32 height, CollisionContact *contacts, u32 max,
                  i32 *object)
{
    f32 scale = shape_scale(height);
    u32 count = 0;
    *object = -1;
    for (int i = 0; i < 3; i++) {
        f32 c[3] = {point[0], point[1] - SPHERES[i][0] * scale, point[2]};
        u32 room = count < max ? max - count : 0;
        u32 n = collision_sphere_contacts(world, c, SPHERES[i][1] * scale, contacts + (count < max ? count : 0), room);
        for (u32 k = 0; k < n && k < room; k++) {
            if (*object < 0 && contacts[count + k].object >= 0) *object = contacts[count + k].object;
        }
        count += n < room ? n : room;
    }
    return count;
}

static bool body_free_at(const CollisionWorld *world, const f32 point[3], f32 height)
{
    CollisionContact c[1];
    i32 obj;
    return body_contacts(world, point, height, c, 1, &obj) == 0;
}

// A contact above pushing the body down: what stops a rise or a stand-up.
static bool ceiling_at(const CollisionWorld *world, const f32 point[3], f32 height)
{
    CollisionContact c[MAX_WALL_CONTACTS];
    i32 obj;
    u32 n = body_contacts(world, point, height, c, MAX_WALL_CONTACTS, &obj);
    for (u32 i = 0; i < n && i < MAX_WALL_CONTACTS; i++) {
        if (c[i].push[1] > 0.1f) return true;
    }
    return false;
}

// Wall test from feet `from` to feet `to`.
static f32 wall_between(const CollisionWorld *world, const f32 from[3], const f32 to[3], f32 height,
                        const f32 move[2], f32 normal[2], bool *blocked, i32 *touched)
{
    CollisionContact c[MAX_WALL_CONTACTS];
    i32 first_object;
    u32 n = body_contacts(world, to, height, c, MAX_WALL_CONTACTS, &first_object);
    if (n > MAX_WALL_CONTACTS) n = MAX_WALL_CONTACTS;
    f32 best = 0;
    normal[0] = 0;
    normal[1] = 0;
    for (u32 i = 0; i < n; i++) {
        f32 hx = c[i].push[0], hz = c[i].push[2];
        f32 len = std::sqrt(hx * hx + hz * hz);
        if (len < 0.1f) continue;
        hx /= len;
        hz /= len;
        f32 d = move[0] * hx + move[1] * hz;
        if (d < best) {
            best = d;
            normal[0] = hx;
            normal[1] = hz;
        }
    }
    // The line 30 above the feet, one through each sphere's centre and one
    // under the top, so a wall no thicker than a triangle is met however
    // far the step goes, wherever in the body's height its edge lies.
    const f32 scale = shape_scale(height);
    const f32 lines[] = {LINE_HEIGHT, SPHERES[0][0], SPHERES[1][0], SPHERES[2][0], TOP_LINE_HEIGHT};
    *blocked = false;
    i32 line_object = -1;
    for (u32 i = 0; i < sizeof lines / sizeof lines[0] && !*blocked; i++) {
        f32 lift = lines[i] * scale;
        f32 a[3] = {from[0], from[1] - lift, from[2]};
        f32 b[3] = {to[0], to[1] - lift, to[2]};
        f32 fraction;
        *blocked = collision_line_of_sight(world, a, b, &fraction, &line_object);
    }
    *touched = first_object >= 0 ? first_object : (*blocked ? line_object : -1);
    return best;
}

f32 body_wall_contact(const CollisionWorld *world, const Body *body, const f32 wanted[3], const f32 move[2],
                      f32 normal[2], bool *blocked, i32 *touched)
{
    f32 from[3] = {body->x, body->y, body->z};
    return wall_between(world, from, wanted, body->height, move, normal, blocked, touched);
}

enum GroundKind { GROUND_NONE, GROUND_WALKABLE, GROUND_STEEP };

struct Ground {
    GroundKind kind;
    f32 y;
    i32 object;
    f32 downhill[2];  // a steep face's horizontal normal, pointing down its slope
    f32 slope;        // a steep face's vertical over horizontal normal part
};

// The first face along a vertical segment from top to bottom at (x, z):
// ground to stand on when it is no steeper than the walkable limit.
static Ground ground_below(const CollisionWorld *world, f32 x, f32 z, f32 top, f32 bottom)
{
    Ground g{};
    g.object = -1;
    f32 a[3] = {x, top, z}, b[3] = {x, bottom, z};
    CollisionHit hit;
    if (!collision_segment_hit(world, a, b, &hit)) return g;
    g.y = top + hit.fraction * (bottom - top);
    g.object = hit.object;
    f32 ny = std::fabs(hit.normal[1]);
    if (ny >= WALKABLE_MIN_NORMAL_Y) {
        g.kind = GROUND_WALKABLE;
        return g;
    }
    g.kind = GROUND_STEEP;
    // Face up (y grows downward): the horizontal part then points downhill.
    f32 up = hit.normal[1] > 0 ? -1.0f : 1.0f;
    f32 hx = hit.normal[0] * up, hz = hit.normal[2] * up;
    f32 len = std::sqrt(hx * hx + hz * hz);
    if (len > 1e-6f) {
        g.downhill[0] = hx / len;
        g.downhill[1] = hz / len;
    }
    g.slope = len > 1e-6f ? ny / len : 0;
    return g;
}

// The highest walkable ground along a vertical segment at (x, z).
static bool probe_down(const CollisionWorld *world, f32 x, f32 z, f32 top, f32 bottom, f32 *gy, i32 *object)
{
    Ground g = ground_below(world, x, z, top, bottom);
    if (g.kind != GROUND_WALKABLE) return false;
    *gy = g.y;
    *object = g.object;
    return true;
}

// How deep the sphere reaches into what it touches; 0 touching nothing.
static f32 platform_depth(const CollisionContact *c, u32 n)
{
    f32 deepest = 0;
    for (u32 i = 0; i < n; i++) deepest = std::fmax(deepest, c[i].depth);
    return deepest;
}

// A ridden platform is held back only by what its move would push it
// into, so one beside a wall still rises, turns and moves off. A move
// nearly along a face (a floor rising a fraction of a degree) is into it
// all the same once it takes the sphere deeper than it was.
static bool platform_blocked(const CollisionWorld *world, const f32 centre[3], f32 radius, const f32 move[3])
{
    CollisionContact c[MAX_PLATFORM_CONTACTS];
    u32 n = collision_sphere_contacts(world, centre, radius, c, MAX_PLATFORM_CONTACTS);
    if (n > MAX_PLATFORM_CONTACTS) n = MAX_PLATFORM_CONTACTS;
    f32 len = std::sqrt(move[0] * move[0] + move[1] * move[1] + move[2] * move[2]);
    if (n > 0 && len == 0) return false;
    bool slightly_into = false;
    for (u32 i = 0; i < n; i++) {
        // The face's own normal, not the push toward its nearest point: a
        // big face cut into triangles touches along their shared edges too,
        // and a move along the face (to within rounding) goes on.
        f32 into = (c[i].normal[0] * move[0] + c[i].normal[1] * move[1] + c[i].normal[2] * move[2]) / len;
        if (into < -PLATFORM_GRAZE) return true;
        if (into < -PLATFORM_GRAZE_FINE) slightly_into = true;
    }
    if (!slightly_into) return false;
    const f32 from[3] = {centre[0] - move[0], centre[1] - move[1], centre[2] - move[2]};
    CollisionContact before[MAX_PLATFORM_CONTACTS];
    u32 m = collision_sphere_contacts(world, from, radius, before, MAX_PLATFORM_CONTACTS);
    if (m > MAX_PLATFORM_CONTACTS) m = MAX_PLATFORM_CONTACTS;
    return platform_depth(c, n) > platform_depth(before, m) + PLATFORM_DEPTH_SLACK;
}

static void body_step(Body *body, const MoverStats *stats, const CollisionWorld *world, const MoveInput *in, u32 ms,
                      BodyMoveResult *result);

// A long frame is cut into steps no longer than BODY_MAX_STEP_MS, so what a
// body meets and where it lands is the same at any frame rate.
void body_move(Body *body, const MoverStats *stats, const CollisionWorld *world, const MoveInput *in, u32 ms,
               BodyMoveResult *result)
{
    memset(result, 0, sizeof *result);
    const i32 old_ground = body->ground_object;
    const i32 old_touched = body->touched_object;
    u32 steps = (ms + BODY_MAX_STEP_MS - 1) / BODY_MAX_STEP_MS;
    for (u32 i = 0; i < steps; i++) {
        u32 step_ms = (u32)((u64)ms * (i + 1) / steps - (u64)ms * i / steps);
        BodyMoveResult r;
        body_step(body, stats, world, in, step_ms, &r);
        result->jumped |= r.jumped;
        result->splashed |= r.splashed;
        result->slow_fall_began |= r.slow_fall_began;
        result->blocked |= r.blocked;
        if (r.landed) {
            result->landed = 1;
            result->landing_speed = r.landing_speed;
        }
    }
    result->ground_changed = body->ground_object != old_ground;
    result->touched_changed = body->touched_object != old_touched;
}

static void body_step(Body *body, const MoverStats *stats, const CollisionWorld *world, const MoveInput *in, u32 ms,
                      BodyMoveResult *result)
{
    memset(result, 0, sizeof *result);
    const f32 s = (f32)ms / 1000.0f;
    const i32 P = in->platform_kind;
    const i32 old_ground = body->ground_object;
    const i32 old_touched = body->touched_object;
    const f32 surface = in->water_level + BODY_WATER_DEPTH;

    // 1. Ducking at 74 units a second, in floats so short frames still move;
    // a body does not stand up into a ceiling.
    f32 d = (f32)ms * 0.074f;
    if (in->duck) {
        body->height = std::fmax(body->height - d, BODY_DUCK_HEIGHT);
    } else if (body->height < BODY_STAND_HEIGHT) {
        f32 h = std::fmin(body->height + d, BODY_STAND_HEIGHT);
        f32 feet[3] = {body->x, body->y, body->z};
        if (!ceiling_at(world, feet, h)) body->height = h;
    }

    // 2. Walking speeds.
    i32 base = stats->speed * 435 / 256;
    if (stats->fast_level) base = base * 456 / 256;
    if (in->fast) base += base * 282 / 256;
    f32 F = in->speed_override > 0 ? in->speed_override : (f32)(base + 128);
    f32 K = (f32)(base + 200) * 0.5f;
    f32 S = (f32)(base + 100);
    if (in->sneak) {
        F *= 0.5f;
        K *= 0.5f;
        S *= 0.5f;
    }

    // 3. Swimming speeds.
    if (body->swimming) {
        if (in->speed_override <= 0) {
            i32 h = stats->swimming / 2;
            i32 q = (base + 128) / 20;
            q = in->sneak ? q >> 2 : q >> 1;
            i32 g = h + q;
            if (g < 15) {
                F = (f32)(g * 1000 / 50);
            } else {
                i32 k = (i32)(15.0 / g * 50);
                if (k < 1) k = 1;
                i32 inner = (h + (base + 128) * k / 1000) >> 1;
                if (in->sneak) inner >>= 1;
                F = (f32)((k + 49) / k * inner * 1000 / 50);
            }
        } else {
            F *= 0.5f;
        }
        K *= 0.5f;
        S *= 0.5f;
    } else if (P == PLATFORM_BALLOON) {
        F *= 0.5f;
        K *= 0.5f;
        S *= 0.5f;
    }

    // 4. Jump figures.
    i32 L = stats->speed + 2 * stats->jumping + 300;
    i32 H = (stats->speed + stats->strength) / 2 + 120;
    H += stats->jumping * (H / 2) / 100;
    if (in->jump_boost) L = L * 330 / 256;
    if (in->fast) {
        L = L * 310 / 256;
        H += H / 2;
    }

    // 5. Control mode, 6. normal control.
    f32 dx = 0, dz = 0;
    f32 ny = body->y;
    bool control = false;
    if (!body->on_ground && !body->swimming && P == PLATFORM_NONE) {
        body->charging = 0;
        if (body->in_jump) {
            dx = std::sin(body->air_heading) * body->air_speed * s;
            dz = std::cos(body->air_heading) * body->air_speed * s;
        }
    } else if (body->swimming || P != PLATFORM_NONE) {
        body->charging = 0;
        if (body->swimming) body->in_jump = 0;
        control = true;
    } else if (in->jump) {
        body->charge_ms = body->charging ? body->charge_ms + ms : ms;
        body->charging = 1;
        u32 cap = body->moved ? 1000 : 2000;
        if (body->charge_ms > cap) body->charge_ms = cap;
        i64 dist = (i64)body->charge_ms * ((i64)L * (((i64)H * 256) / 196)) / cap / 256;
        i64 least = body->moved ? 64 : 24;
        body->jump_distance = (f32)(dist > least ? dist : least);
        control = true;
    } else if (body->charging) {
        body->charging = 0;
        body->on_ground = 0;
        body->in_jump = 1;
        body->vertical_speed = -H * 256;
        body->gravity_carry = 0;
        result->jumped = 1;
        // The flight goes as far as the marker showed: the marker's
        // distance over the flight's time, charge x L x H / (196 x cap).
        f32 air = (f32)body->charge_ms * (f32)L / 1000.0f;
        body->air_speed = body->moved ? air : air * 0.5f;
        body->air_heading = body->yaw;
        // The flight starts with this step, across as well as up.
        dx = std::sin(body->air_heading) * body->air_speed * s;
        dz = std::cos(body->air_heading) * body->air_speed * s;
    } else {
        control = true;
    }
    if (control) {
        f32 h = P == PLATFORM_BOAT ? in->platform_heading : body->yaw;
        f32 f = in->forward > 0 ? in->forward * F : in->forward * K;
        f32 a = P == PLATFORM_BOAT ? 0 : in->strafe * S;
        f32 cf = in->cursor_forward, cs = in->cursor_strafe;
        if (in->sneak) {
            cf *= 0.5f;
            cs *= 0.5f;
        }
        f32 cursor = (body->swimming || P == PLATFORM_BALLOON) ? 0.5f : 1.0f;
        f32 sh = std::sin(h), ch = std::cos(h), sy = std::sin(body->yaw), cy = std::cos(body->yaw);
        dx = (sh * f + ch * a) * s + cursor * (cy * cs + sh * cf) * s;
        dz = (ch * f - sh * a) * s + cursor * (ch * cf - sy * cs) * s;
    }

    // 7. Vertical movement of a swimmer or a balloon.
    if (body->swimming) {
        if (in->burdened || in->sink) {
            if (!body->on_ground) {
                ny = body->y + 100.0f * s;
                if (in->depth_limit > 0 && ny > in->water_level + in->depth_limit)
                    ny = std::fmax(body->y, in->water_level + in->depth_limit);
            }
        } else if (in->rise && body->y > surface) {
            ny = std::fmax(body->y - 100.0f * s, surface);
        }
    } else if (P == PLATFORM_BALLOON) {
        if (in->rise) {
            ny = body->y - 160.0f * s;
        } else if (in->sink && !body->on_ground) {
            ny = body->y + 160.0f * s;
            if (in->water && ny > in->water_level) ny = body->y;
        }
    }

    // 8. Gravity, integrated exactly over the step (the mean of the old
    // and new speed) so a jump's arc is the same at any frame rate.
    if (!body->swimming && P == PLATFORM_NONE) {
        // Gravity is 12544/125 speed units a millisecond; the part of a unit
        // a step leaves over is carried to the next, so short steps add up
        // to what long ones do.
        i64 v0 = body->vertical_speed;
        i64 gained = (i64)ms * 12544 + body->gravity_carry;
        body->gravity_carry = (i32)(gained % 125);
        i64 v = v0 + gained / 125;
        if (v > BODY_MAX_FALL_SPEED) v = BODY_MAX_FALL_SPEED;
        if (in->slow_fall && v > BODY_SLOW_FALL_SPEED) {
            if (v0 < BODY_SLOW_FALL_SPEED) result->slow_fall_began = 1;
            v = BODY_SLOW_FALL_SPEED;
            if (v0 > v) v0 = v;
        }
        body->vertical_speed = (i32)v;
        ny = body->y + (f32)((f64)(v0 + v) * 0.5 / 256.0) * s;
    }

    // 9. Water.
    if (in->water) {
        if (ny >= surface) {
            if (!body->swimming) {
                result->splashed = 1;
                ny = surface;
            }
            body->swimming = 1;
            body->vertical_speed = 0;
        } else {
            body->swimming = 0;
        }
    }

    // 10. Riding a platform: no gravity, any contact stops the move.
    if (P != PLATFORM_NONE) {
        f32 nx = body->x + dx, nz = body->z + dz;
        const f32 move[3] = {dx, ny - body->y, dz};
        bool hit = false;
        if (P == PLATFORM_BOAT) {
            f32 h = in->platform_heading;
            const f32 offsets[3] = {90, 0, -90}, radii[3] = {35, 20, 35};
            for (int i = 0; i < 3 && !hit; i++) {
                f32 p[3] = {nx + std::sin(h) * offsets[i], ny - 10, nz + std::cos(h) * offsets[i]};
                hit = platform_blocked(world, p, radii[i], move);
            }
        } else {
            f32 big[3] = {nx, ny - 700, nz}, small[3] = {nx, ny - 50, nz};
            hit = platform_blocked(world, big, 700, move) || platform_blocked(world, small, 50, move);
        }
        if (hit) {
            result->blocked = 1;
        } else {
            body->moved = nx != body->x || nz != body->z;
            body->x = nx;
            body->y = ny;
            body->z = nz;
        }
        if (hit) body->moved = 0;
        body->on_ground = 0;
        body->in_jump = 0;
        body->charging = 0;
        body->swimming = 0;
        body->ground_object = -1;
        body->touched_object = -1;
        result->ground_changed = old_ground != -1;
        result->touched_changed = old_touched != -1;
        return;
    }

    // 11. Walking collision.
    const f32 step = (body->swimming && std::fabs(body->y - surface) <= 0.5f) ? BODY_SWIM_STEP_HEIGHT : BODY_STEP_HEIGHT;
    f32 nx = body->x + dx, nz = body->z + dz;
    if (dx != 0 || dz != 0) {
        f32 move[2] = {dx, dz};
        f32 wanted[3] = {nx, ny, nz};
        f32 normal[2];
        bool blocked;
        i32 touched;
        f32 wall = body_wall_contact(world, body, wanted, move, normal, &blocked, &touched);
        body->touched_object = touched;
        if (wall < 0 || blocked) {
            f32 len = std::sqrt(dx * dx + dz * dz);
            f32 ux = dx / len, uz = dz / len;
            if (body->swimming) {
                // Out of the water onto the edge.
                f32 px = nx + ux * 35, pz = nz + uz * 35, gy;
                i32 gobj;
                if (probe_down(world, px, pz, ny - step, ny + PROBE_DEPTH, &gy, &gobj) && gy <= ny) {
                    f32 at[3] = {px, gy, pz};
                    if (body_free_at(world, at, body->height)) {
                        body->moved = 1;
                        body->x = px;
                        body->y = gy;
                        body->z = pz;
                        body->swimming = 0;
                        body->on_ground = 1;
                        body->in_jump = 0;
                        body->vertical_speed = 0;
                        body->ground_object = gobj;
                        result->ground_changed = body->ground_object != old_ground;
                        result->touched_changed = body->touched_object != old_touched;
                        return;
                    }
                }
            }
            // A step within the step height is no wall: the spheres that
            // meet its riser are tested again standing on its top, at the
            // wanted point and one largest radius ahead, so a short frame
            // that stops just before the riser climbs it like a long one.
            bool stepped = false;
            if (body->on_ground || body->swimming) {
                f32 top = ny + 1;
                f32 gy;
                i32 gobj;
                const f32 ahead[2] = {0, SPHERES[2][1]};
                for (int i = 0; i < 2; i++) {
                    f32 px = nx + ux * ahead[i], pz = nz + uz * ahead[i];
                    if (probe_down(world, px, pz, std::fmin(ny, body->y) - step, ny, &gy, &gobj) && gy < top) top = gy;
                }
                if (top < ny - 0.001f) {
                    f32 from[3] = {body->x, top, body->z}, to[3] = {nx, top, nz}, n2[2];
                    bool b2;
                    i32 t2;
                    f32 w2 = wall_between(world, from, to, body->height, move, n2, &b2, &t2);
                    stepped = w2 >= 0 && !b2;
                }
            }
            if (!stepped) {
                bool slid = false;
                if (wall < 0) {
                    f32 sx = dx - normal[0] * wall, sz = dz - normal[1] * wall;
                    f32 slid_at[3] = {body->x + sx, ny, body->z + sz}, smove[2] = {sx, sz}, n3[2];
                    bool b3;
                    i32 t3;
                    f32 w3 = body_wall_contact(world, body, slid_at, smove, n3, &b3, &t3);
                    if (w3 >= 0 && !b3) {
                        nx = slid_at[0];
                        nz = slid_at[2];
                        slid = true;
                    }
                }
                if (!slid) {
                    nx = body->x;
                    nz = body->z;
                }
            }
        }
    }

    // Ceiling: a contact above at the new position, or a face crossed by
    // the top of the body on its way up, however far the step rises.
    if (ny < body->y) {
        f32 at[3] = {nx, ny, nz};
        f32 top = (SPHERES[2][0] + SPHERES[2][1]) * shape_scale(body->height);
        f32 a[3] = {nx, body->y - top, nz}, b[3] = {nx, ny - top, nz};
        f32 fraction;
        i32 object;
        if (ceiling_at(world, at, body->height) || collision_line_of_sight(world, a, b, &fraction, &object)) {
            body->vertical_speed = 0;
            ny = body->y;
        }
    }

    // Ground.
    // A fall longer than the step height probes from where the feet were,
    // so a long frame cannot carry a body through a floor.
    // A body on the ground measures its step from where its feet are, not
    // from where this step's bit of gravity took them.
    const f32 probe_top = std::fmin(ny - step, body->y - (body->on_ground ? step : 0));
    Ground g = ground_below(world, nx, nz, probe_top, ny + PROBE_DEPTH);
    // A face too steep to stand on that rises over the feet where a walk
    // would take them is a wall: the walk slides along it or stops.
    if (g.kind == GROUND_STEEP && g.y < ny && body->on_ground && (nx != body->x || nz != body->z)) {
        f32 mx = nx - body->x, mz = nz - body->z;
        f32 into = mx * g.downhill[0] + mz * g.downhill[1];
        bool slid = false;
        if (into < 0) {
            f32 sx = body->x + mx - g.downhill[0] * into, sz = body->z + mz - g.downhill[1] * into;
            Ground s2 = ground_below(world, sx, sz, probe_top, ny + PROBE_DEPTH);
            f32 slid_at[3] = {sx, ny, sz}, smove[2] = {sx - body->x, sz - body->z}, n3[2];
            bool b3;
            i32 t3;
            if (!(s2.kind == GROUND_STEEP && s2.y < ny) &&
                body_wall_contact(world, body, slid_at, smove, n3, &b3, &t3) >= 0 && !b3) {
                nx = sx;
                nz = sz;
                g = s2;
                slid = true;
            }
        }
        if (!slid) {
            nx = body->x;
            nz = body->z;
            g = ground_below(world, nx, nz, probe_top, ny + PROBE_DEPTH);
        }
    }
    // Feet that reach a steep face rest on it and slide down its slope: a
    // body can neither stand nor walk there, nor fall through it.
    bool steep = g.kind == GROUND_STEEP;
    if (steep && g.y <= ny) {
        f32 drop = ny - g.y;
        ny = g.y;
        f32 slide = std::fmin(drop * g.slope + 0.5f, STEEP_SLIDE_MAX);
        f32 to[3] = {nx + g.downhill[0] * slide, ny, nz + g.downhill[1] * slide};
        f32 smove[2] = {to[0] - nx, to[2] - nz}, n4[2];
        bool b4;
        i32 t4;
        Body at = *body;
        at.x = nx;
        at.z = nz;
        at.y = ny;
        if (body_wall_contact(world, &at, to, smove, n4, &b4, &t4) >= 0 && !b4) {
            nx = to[0];
            nz = to[2];
        }
    }
    bool found = g.kind == GROUND_WALKABLE;
    f32 gy = g.y;
    i32 gobj = g.object;
    if (found && gy < ny - BODY_STEP_HEIGHT) {
        f32 at[3] = {nx, gy, nz};
        if (!body_free_at(world, at, body->height)) found = false;
    }
    f32 diff = found ? gy - ny : 0;

    enum { TAKE, LAND, STAND } outcome;
    if (body->vertical_speed < 0) {
        if (found && ny > gy) ny = gy;
        outcome = TAKE;
    } else if (body->in_jump) {
        outcome = found && diff < 0.001f ? LAND : TAKE;
        if (outcome == LAND && ny > body->y) {
            // The flight ends where the fall met the ground, not where the
            // whole step would have taken it.
            f32 t = (gy - body->y) / (ny - body->y);
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            nx = body->x + (nx - body->x) * t;
            nz = body->z + (nz - body->z) * t;
        }
    } else {
        bool careful = body->swimming || (in->water && ny <= surface && found && gy > surface);
        f32 limit = careful ? 0.001f : STEP_DOWN;
        if (found && diff < limit) {
            outcome = LAND;
        } else if (steep) {
            outcome = TAKE;
        } else {
            f32 feet[3] = {nx, ny, nz};
            CollisionContact c[1];
            outcome = collision_sphere_contacts(world, feet, FEET_SPHERE, c, 1) > 0 ? STAND : TAKE;
        }
    }
    body->moved = nx != body->x || nz != body->z;
    body->x = nx;
    body->z = nz;
    if (outcome == LAND) {
        if (!body->on_ground && !body->swimming) {
            result->landed = 1;
            result->landing_speed = body->vertical_speed;
        }
        body->y = gy;
        body->vertical_speed = 0;
        body->on_ground = 1;
        body->in_jump = 0;
        body->ground_object = gobj;
    } else if (outcome == STAND) {
        body->y = std::fmin(body->y, ny);
        body->vertical_speed = 0;
        body->on_ground = 1;
    } else {
        body->y = ny;
        body->on_ground = 0;
        body->ground_object = -1;
    }

    // 12. What changed.
    result->ground_changed = body->ground_object != old_ground;
    result->touched_changed = body->touched_object != old_touched;
}

bool body_jump_target(const Body *body, f32 out[3])
{
    if (!body->charging) return false;
    out[0] = body->x + std::sin(body->yaw) * body->jump_distance;
    out[1] = body->y - 50;
    out[2] = body->z + std::cos(body->yaw) * body->jump_distance;
    return true;
}

void body_cursor_motion(f32 out[3], i32 zone, f32 factor, i32 speed, i32 turn_rate)
{
    const f32 w = factor * (f32)(turn_rate * 4) * 6.2831855f / 2048.0f;
    const f32 f = (f32)(speed + 200), b = (f32)(speed + 100);
    out[0] = out[1] = out[2] = 0;
    switch (zone) {
    case 0: out[0] = -w; out[1] = f; break;
    case 1: out[1] = f; break;
    case 2: out[0] = w; out[1] = f; break;
    case 3: out[0] = -w; break;
    case 5: out[0] = w; break;
    case 6: out[2] = -b; break;
    case 7: out[1] = -b; break;
    case 8: out[2] = b; break;
    default: break;
    }
}

bool floor_is_harmful(const char *name)
{
    static const char *const HARMFUL[] = {"fpit02", "poop00", "lava00", "gold00", "mud00", "smth05", "lava01"};
    if (!name) return false;
    for (const char *h : HARMFUL) {
        if (ascii_casecmp(name, h) == 0) return true;
    }
    return false;
}

u32 floor_damage_accumulate(u32 *remainder, u32 ms)
{
    u32 total = *remainder + ms;
    *remainder = total % 50;
    return total / 50 * 2;
}
