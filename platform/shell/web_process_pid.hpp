#pragma once
// The guards that keep a page process, or the D-Bus proxy WebKit starts
// before it, dying at its very start from ending the whole program (see
// web_process_pid_linux.cpp and dbus_proxy_start_linux.cpp).

namespace quorlane {

// Do nothing; calling them keeps the guards linked into the program.
void guardar_a_partida_das_paginas();
void guardar_a_partida_do_intermediario();

// Whether the code at `retorno` (a caller's return address) lies in WebKit's
// own library: the guards act on WebKit's calls only.
bool chamada_do_webkit(const void* retorno);

}  // namespace quorlane
