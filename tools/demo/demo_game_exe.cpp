// GAME.EXE of the demo installation.
#include "demo.h"
#include "exe_writer.h"

void demo_write_game_exe(DemoOutput *out)
{
    demo_write(out, "GAME.EXE", exe_write_mz_stub());
}
