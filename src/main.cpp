#include "app/MainMenu.h"
#include "platform/kit/ApplicationMain.h"

int main(int argc, char* argv[])
{
    return kit::applicationMain(argc, argv, loadMainMenu);
}
