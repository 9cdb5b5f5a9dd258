// Program entry of the desktop application.
#include "app/window/window_startup.hpp"

int main(int argc, char** argv) {
  quorlane::iniciar_aplicativo(argc, argv);
}
