/*
 * Worker threads share one queue under one mutex: executar appends a task and wakes a worker,
 * which runs it outside the lock.
 */
#include "app/task_pool.hpp"

namespace quorlane {

PoolDeTarefas::PoolDeTarefas(unsigned trabalhadores) {
  for (unsigned k = 0; k < trabalhadores; ++k) threads_.emplace_back([this] { trabalhar(); });
}

PoolDeTarefas::~PoolDeTarefas() {
  {
    std::lock_guard trava(mutex_);
    parando_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void PoolDeTarefas::executar(std::move_only_function<void()> tarefa) {
  {
    std::lock_guard trava(mutex_);
    fila_.push_back(std::move(tarefa));
  }
  cv_.notify_one();
}

void PoolDeTarefas::trabalhar() {
  while (true) {
    std::move_only_function<void()> tarefa;
    {
      std::unique_lock trava(mutex_);
      cv_.wait(trava, [this] { return parando_ || !fila_.empty(); });
      // Tests the queue, not parando_, so that after a stop the workers still empty the queue
      // before they leave.
      if (fila_.empty()) return;
      tarefa = std::move(fila_.front());
      fila_.pop_front();
    }
    tarefa();  // the dispatcher's wrapper never lets an exception out
  }
}

}  // namespace quorlane
