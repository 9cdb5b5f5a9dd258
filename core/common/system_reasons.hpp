#pragma once
// The reasons the operating system gives for a failure, said in Portuguese.
// Every message of the program is Portuguese, and so is the system's text
// inside it ("não consegui criar …: o arquivo já existe"): the C library's
// own text is English whatever the desktop's language, so the program never
// asks it. One table per errno value; a value the table lacks says its number.

#include <exception>
#include <string>
#include <system_error>

namespace quorlane {

// The reason of an errno value ("arquivo ou pasta inexistente" for ENOENT).
std::string texto_do_sistema(int erro);

// The reason an error code gives: the table above for the system's codes
// (errno values, what std::filesystem and std::thread report); another
// library's code says its own message.
std::string texto_do_sistema(const std::error_code& erro);

// What a caught exception says: a system error (std::filesystem_error
// included) by its code, with the paths a filesystem error names; a failed
// allocation as ENOMEM; anything else its own what().
std::string texto_da_excecao(const std::exception& e);

}  // namespace quorlane
