// Internals shared by renderer.cpp, draw.cpp and render_lights.cpp: the
// cutting of the static geometry into cells, the choice of each draw's
// lights, and the view's planes for leaving out what it cannot see.
#pragma once

#include "render/renderer.h"

// The static ranges cut into cells (their triangles reordered in vertices,
// a copy of the mesh's vertices the caller uploads and frees) and the
// movable objects' ranges after them, in r->draws; the objects' spheres.
// False when memory runs out.
bool render_build_draws(Renderer *r, MeshVertex **vertices);

// The lights whose range reaches the box or the sphere; past the bound the
// nearest are kept, and *dropped (when not null) counts the rest.
void render_lights_for_box(const Renderer *r, const f32 lo[3], const f32 hi[3], RenderLightSet *set, u32 *dropped);
void render_lights_for_sphere(const Renderer *r, const f32 center[3], f32 radius, RenderLightSet *set);

// The six planes of the view (a, b, c, d with a unit normal pointing in);
// a sphere wholly behind one of them cannot be seen.
struct RenderFrustum {
    f32 planes[6][4];
};
void render_frustum_from(const f32 mvp[16], RenderFrustum *frustum);
bool render_sphere_visible(const RenderFrustum *frustum, const f32 center[3], f32 radius);
