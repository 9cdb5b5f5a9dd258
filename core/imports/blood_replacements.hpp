#pragma once
// What a blood report stored over a collection already in the history
// would replace: a second report of the same collection (a rectified one,
// say) takes the place of the stored results it brings again, and the
// clinician is told which, with their values before and after, before it
// is stored.

#include <string>
#include <vector>

#include "core/records/history.hpp"

namespace quorlane {

// The stored results of the record's collection whose values storing it
// (guardar_exame_de_sangue) would change, in the stored record's order, as
// "Hemoglobina: 11,8 g/dL → 12,1 g/dL" (several results of one label joined
// by " e "; a result in text as written). Empty when the collection is not
// stored yet, or when every value it brings again is the one stored.
std::vector<std::string> valores_substituidos(const History& historico, const Record& novo);

}  // namespace quorlane
