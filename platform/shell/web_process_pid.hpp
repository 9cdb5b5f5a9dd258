#pragma once
// The guard that keeps a page process dying at its very start from ending
// the whole program (see web_process_pid_linux.cpp).

namespace quorlane {

// Does nothing; calling it keeps the guard linked into the program.
void guardar_a_partida_das_paginas();

}  // namespace quorlane
