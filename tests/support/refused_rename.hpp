#pragma once
// Test seam: the answers a user-space file system (FUSE, as network and
// cloud shares are mounted on Linux) gives to a move that must not
// replace, in this test program's own process: renameat2 with any flag
// (RENAME_NOREPLACE) refused with EINVAL ("argumento inválido"); and, to
// see what the program says when no way works, second names (linkat) and
// plain renames (renameat) refused too. The system's own calls stand in
// for ours everywhere else; only the program's calls to these three
// functions are answered here, while a RenomeacaoRecusada lives.

namespace quorlane::teste {

class RenomeacaoRecusada {
 public:
  struct Recusas {
    bool link = false;      // linkat answers EPERM, as many shares do
    bool renomear = false;  // renameat answers EIO, as a share that fails
  };
  explicit RenomeacaoRecusada(Recusas recusas);
  RenomeacaoRecusada() : RenomeacaoRecusada(Recusas{}) {}
  ~RenomeacaoRecusada();
  RenomeacaoRecusada(const RenomeacaoRecusada&) = delete;
  RenomeacaoRecusada& operator=(const RenomeacaoRecusada&) = delete;

  // How many renameat2 calls with a flag were refused since it began.
  int recusadas() const;
};

}  // namespace quorlane::teste
