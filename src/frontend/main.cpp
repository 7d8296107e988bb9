/*
 * Hands the command line to app_win_main and exits with its result.
 */
#include "frontend/app.h"

int main(int argc, char **argv)
{
    return app_win_main(argc, argv);
}
