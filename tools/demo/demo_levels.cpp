// The demo's list of levels, GAMEDATA/LEVELS.TXT, and the world's files
// that lie beside the archives.
#include "demo.h"
#include "demo_world.h"
#include "levels_txt_writer.h"

// The first normal level of stage 1 is where a new game starts.
static const std::vector<DemoLevelLine> DEMO_LEVELS = {
    {"l1.kv6", "GATE", 0, "N", "sky1", "none", 1500, "l1.nav", {0, 256, 0}, "The Gatehouse"},
    {"l1b.kv6", "CELLAR", 2400, "NYC", "xxxx", "none", 900, "xxxx", {0, 256, 0}, "The Flooded Cellar"},
    {"l1shore.kv6", "SHORE", 5200, "NY", "rsky", "none", 6000, "xxxx", {0, 256, 0}, "The Lantern Shore"},
    {"l1store.kv6", "STORE", 0, "N", "xxxx", "none", 1200, "xxxx", {0, 256, 0}, "The Storeroom"},
    {"l1den.kv6", "DEN", 0, "N", "xxxx", "none", 1200, "l1den.nav", {1500, 256, 100}, "The Den"},
    {"l1lodge.kv6", "LODGE", 0, "N", "xxxx", "none", 1200, "xxxx", {0, 256, 0}, "The Keeper's Lodge"},
    {"l1pit.kv6", "PIT", 0, "N", "xxxx", "none", 1200, "xxxx", {0, 256, 0}, "The Fire Pit"},
    {"l1vault.kv6", "VAULT", 0, "N", "xxxx", "none", 1200, "xxxx", {0, 256, 0}, "The Vault"},
    {"l1beam.kv6", "BEAM", 0, "N", "xxxx", "none", 1200, "xxxx", {0, 256, 0}, "The Beam Hall"},
};

void demo_write_levels(DemoOutput *out)
{
    demo_write(out, "GAMEDATA/LEVELS.TXT", levels_txt_write(DEMO_LEVELS));
    demo_write_world_loose(out);
}
