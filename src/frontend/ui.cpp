#include "frontend/ui.h"

bool ui_region_contains(const UiRegion *r, i32 x, i32 y)
{
    return x >= r->x0 && x <= r->x1 && y >= r->y0 && y <= r->y1;
}

i32 ui_region_at(const UiRegion *regions, u32 count, i32 x, i32 y)
{
    for (u32 i = 0; i < count; i++)
        if (ui_region_contains(&regions[i], x, y)) return regions[i].action;
    return -1;
}

const Image *ui_image(ResourceManager *resources, const char *name)
{
    return resources ? res_get_image_first(resources, name) : nullptr;
}
