#pragma once
// A small pool of worker threads for the asynchronous commands. Tasks run in
// the order given, several at once; nobody waits for or cancels them.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorlane {

class PoolDeTarefas {
 public:
  explicit PoolDeTarefas(unsigned trabalhadores);
  ~PoolDeTarefas();  // finishes the queued tasks, then joins
  PoolDeTarefas(const PoolDeTarefas&) = delete;
  PoolDeTarefas& operator=(const PoolDeTarefas&) = delete;

  void executar(std::move_only_function<void()> tarefa);

 private:
  void trabalhar();

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::move_only_function<void()>> fila_;
  bool parando_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quorlane
