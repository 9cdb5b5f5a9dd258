/*
 * Turns failures into Portuguese text, going from the most specific source to the most general. An
 * exception is first reduced to its error code where it has one, the code is reduced to an errno
 * value where its category allows, and the errno value is looked up in a fixed switch. Whatever
 * falls out of that path keeps its own wording or is shown as a number, so a caller gets some text
 * back for unknown values too. There is no shared state; the table consists of string literals, so
 * lookups allocate nothing until the result becomes a std::string.
 */
#include "core/common/system_reasons.hpp"

#include <cerrno>
#include <filesystem>
#include <new>
#include <string_view>

#include "core/common/files.hpp"

namespace quorlane {

namespace {

// Linux's errno values, as the C library names them; lower case, for the end
// of a message. nullptr: a value the system does not name.
const char* razao(int erro) {
  // Labels must have distinct values, or the switch does not compile. On Linux some errno names
  // are aliases, so only one name of each pair can appear here. The texts start in lower case and
  // carry no final period because they are placed inside longer messages.
  switch (erro) {
    case EPERM: return "operação não permitida";
    case ENOENT: return "arquivo ou pasta inexistente";
    case ESRCH: return "processo inexistente";
    case EINTR: return "chamada interrompida";
    case EIO: return "erro de entrada/saída";
    case ENXIO: return "dispositivo ou endereço inexistente";
    case E2BIG: return "lista de argumentos longa demais";
    case ENOEXEC: return "formato de executável inválido";
    case EBADF: return "descritor de arquivo inválido";
    case ECHILD: return "nenhum processo filho";
    // EWOULDBLOCK has this same value on Linux, so a non-blocking call that would have to wait
    // gets this text as well.
    case EAGAIN: return "recurso temporariamente indisponível";
    case ENOMEM: return "memória insuficiente";
    // Close to EPERM above but distinct: this one comes from the permission bits or access rules
    // of a path, while EPERM refuses the operation itself.
    case EACCES: return "permissão negada";
    case EFAULT: return "endereço inválido";
    case ENOTBLK: return "é preciso um dispositivo de bloco";
    case EBUSY: return "dispositivo ou recurso ocupado";
    case EEXIST: return "já existe um arquivo ou pasta com esse nome";
    // Typical of a rename or hard link between two file systems, which the kernel cannot do
    // without copying the data.
    case EXDEV: return "os caminhos estão em discos diferentes";
    case ENODEV: return "dispositivo inexistente";
    case ENOTDIR: return "não é uma pasta";
    case EISDIR: return "é uma pasta";
    case EINVAL: return "argumento inválido";
    // ENFILE is the limit of the whole system, while EMFILE just below is the limit of this
    // process; the wording keeps them apart.
    case ENFILE: return "arquivos abertos demais no sistema";
    case EMFILE: return "arquivos abertos demais";
    case ENOTTY: return "operação inadequada para o dispositivo";
    case ETXTBSY: return "arquivo executável em uso";
    case EFBIG: return "arquivo grande demais";
    // The disk itself is full. A user who has run out of their own allowance gets EDQUOT instead,
    // further down.
    case ENOSPC: return "não há espaço livre no disco";
    case ESPIPE: return "posicionamento inválido";
    case EROFS: return "o disco só permite leitura";
    case EMLINK: return "links demais";
    case EPIPE: return "a outra ponta fechou a comunicação";
    case EDOM: return "argumento numérico fora do domínio";
    case ERANGE: return "resultado numérico fora do intervalo";
    // EDEADLOCK is an alias of this value on common Linux platforms and is covered by this label.
    case EDEADLK: return "um impasse de recursos foi evitado";
    case ENAMETOOLONG: return "nome de arquivo longo demais";
    case ENOLCK: return "nenhuma trava disponível";
    case ENOSYS: return "função não implementada";
    case ENOTEMPTY: return "a pasta não está vazia";
    // Also what a link that points to itself produces, since the kernel gives up after a fixed
    // number of links.
    case ELOOP: return "links simbólicos demais no caminho";
    case ENOMSG: return "nenhuma mensagem do tipo desejado";
    case EIDRM: return "identificador removido";
    case ECHRNG: return "número de canal fora do intervalo";
    case EL2NSYNC: return "nível 2 não sincronizado";
    case EL3HLT: return "nível 3 parado";
    case EL3RST: return "nível 3 reiniciado";
    case ELNRNG: return "número de ligação fora do intervalo";
    case EUNATCH: return "driver de protocolo não conectado";
    case ENOCSI: return "nenhuma estrutura CSI disponível";
    case EL2HLT: return "nível 2 parado";
    case EBADE: return "troca inválida";
    case EBADR: return "descritor de requisição inválido";
    case EXFULL: return "troca cheia";
    case ENOANO: return "nenhum ânodo";
    case EBADRQC: return "código de requisição inválido";
    case EBADSLT: return "slot inválido";
    case EBFONT: return "formato de arquivo de fonte inválido";
    case ENOSTR: return "o dispositivo não é um fluxo";
    case ENODATA: return "nenhum dado disponível";
    case ETIME: return "o temporizador expirou";
    case ENOSR: return "sem recursos de fluxo";
    case ENONET: return "a máquina não está na rede";
    case ENOPKG: return "pacote não instalado";
    case EREMOTE: return "o objeto é remoto";
    case ENOLINK: return "a ligação foi cortada";
    case EADV: return "erro de anúncio";
    case ESRMNT: return "erro de montagem remota";
    case ECOMM: return "erro de comunicação ao enviar";
    case EPROTO: return "erro de protocolo";
    case EMULTIHOP: return "tentativa de salto múltiplo";
    case EDOTDOT: return "erro específico do RFS";
    case EBADMSG: return "mensagem inválida";
    case EOVERFLOW: return "valor grande demais para o tipo de dado";
    case ENOTUNIQ: return "o nome não é único na rede";
    case EBADFD: return "descritor de arquivo em estado inválido";
    case EREMCHG: return "o endereço remoto mudou";
    case ELIBACC: return "não consegui acessar uma biblioteca compartilhada necessária";
    case ELIBBAD: return "uma biblioteca compartilhada está danificada";
    case ELIBSCN: return "seção .lib danificada no a.out";
    case ELIBMAX: return "bibliotecas compartilhadas demais";
    case ELIBEXEC: return "uma biblioteca compartilhada não pode ser executada diretamente";
    case EILSEQ: return "sequência de bytes inválida";
    case ERESTART: return "a chamada interrompida deve ser reiniciada";
    case ESTRPIPE: return "erro no pipe de fluxo";
    case EUSERS: return "usuários demais";
    case ENOTSOCK: return "não é um soquete";
    case EDESTADDRREQ: return "falta o endereço de destino";
    case EMSGSIZE: return "mensagem longa demais";
    case EPROTOTYPE: return "tipo de protocolo errado para o soquete";
    case ENOPROTOOPT: return "protocolo indisponível";
    case EPROTONOSUPPORT: return "protocolo não suportado";
    case ESOCKTNOSUPPORT: return "tipo de soquete não suportado";
    // ENOTSUP shares this value on Linux, so file operations that a file system does not support
    // land here too, not just socket ones.
    case EOPNOTSUPP: return "operação não suportada";
    case EPFNOSUPPORT: return "família de protocolos não suportada";
    case EAFNOSUPPORT: return "família de endereços não suportada pelo protocolo";
    case EADDRINUSE: return "o endereço já está em uso";
    case EADDRNOTAVAIL: return "o endereço pedido não está disponível";
    case ENETDOWN: return "a rede está fora do ar";
    case ENETUNREACH: return "a rede está inacessível";
    case ENETRESET: return "a rede derrubou a conexão";
    case ECONNABORTED: return "a conexão foi interrompida";
    case ECONNRESET: return "a conexão foi fechada pelo outro lado";
    case ENOBUFS: return "sem espaço de buffer disponível";
    case EISCONN: return "o soquete já está conectado";
    case ENOTCONN: return "o soquete não está conectado";
    case ESHUTDOWN: return "o soquete já foi encerrado";
    case ETOOMANYREFS: return "referências demais";
    case ETIMEDOUT: return "o tempo de conexão se esgotou";
    case ECONNREFUSED: return "conexão recusada";
    case EHOSTDOWN: return "a máquina está fora do ar";
    case EHOSTUNREACH: return "não há caminho até a máquina";
    case EALREADY: return "a operação já está em andamento";
    case EINPROGRESS: return "operação em andamento";
    case ESTALE: return "referência de arquivo desatualizada";
    case EUCLEAN: return "a estrutura precisa de limpeza";
    case ENOTNAM: return "não é um arquivo de tipo nomeado";
    case ENAVAIL: return "nenhum semáforo disponível";
    case EISNAM: return "é um arquivo de tipo nomeado";
    case EREMOTEIO: return "erro de entrada/saída remoto";
    case EDQUOT: return "cota de disco excedida";
    case ENOMEDIUM: return "não há mídia na unidade";
    case EMEDIUMTYPE: return "tipo de mídia errado";
    case ECANCELED: return "operação cancelada";
    case ENOKEY: return "a chave pedida não está disponível";
    case EKEYEXPIRED: return "a chave expirou";
    case EKEYREVOKED: return "a chave foi revogada";
    case EKEYREJECTED: return "a chave foi recusada pelo serviço";
    // Reported for a robust mutex whose holder died while it was locked; the next one to lock it
    // receives this value.
    case EOWNERDEAD: return "o dono da trava terminou";
    case ENOTRECOVERABLE: return "estado irrecuperável";
    case ERFKILL: return "operação impossível com o rádio desligado";
    case EHWPOISON: return "a página de memória tem um erro de hardware";
    // Reached for numbers with no name, such as the gaps Linux leaves in its numbering, and for
    // negative values. The caller then falls back to showing the number.
    default: return nullptr;
  }
}

}  // namespace

std::string texto_do_sistema(int erro) {
  // A failure that left errno at 0 (a short write, say) has no reason to say.
  if (erro == 0) return "falha sem motivo informado pelo sistema";
  // The null check separates a named value from an unnamed one: 2 gives the ENOENT text, while
  // 99999 falls through and gives "erro do sistema número 99999".
  if (const char* r = razao(erro)) return r;
  return "erro do sistema número " + std::to_string(erro);
}

std::string texto_do_sistema(const std::error_code& erro) {
  // On Linux both categories carry errno values, so either can use the table. The check matters
  // because the same number means something else in another category: value 1 of the iostream
  // category is a stream error, not EPERM. A default-constructed code is value 0 of the system
  // category and gives the text for a missing reason.
  if (erro.category() == std::generic_category() || erro.category() == std::system_category())
    return texto_do_sistema(erro.value());
  return erro.message();
}

// Relies on the dynamic type, so the exception must be caught by reference; a copy taken as
// std::exception would lose its code and paths.
std::string texto_da_excecao(const std::exception& e) {
  // Must be tested before std::system_error, its base class, or the paths would never be added.
  if (const auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
    std::string texto = texto_do_sistema(f->code());
    // Takes the addresses of the exception's own paths to avoid copying them; they stay valid
    // while e lives. Operations on a single file leave the second path empty, and it is skipped.
    // With both set, the reason is followed by two parenthesised paths, in the order the operation
    // received them.
    for (const auto* caminho : {&f->path1(), &f->path2()})
      if (!caminho->empty()) texto += " (" + citar_caminho(*caminho) + ")";
    return texto;
  }
  // Covers what std::thread and the standard locks throw. Stream failures derive from this class
  // too, but their category sends them to their own message.
  if (const auto* s = dynamic_cast<const std::system_error*>(&e)) return texto_do_sistema(s->code());
  // An allocation failure carries no code, so it borrows the errno value with the same meaning and
  // reads "memória insuficiente".
  if (dynamic_cast<const std::bad_alloc*>(&e)) return texto_do_sistema(ENOMEM);
  return e.what();
}

}  // namespace quorlane
