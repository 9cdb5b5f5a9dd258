#pragma once
// The members of an update package (.tar.gz), read by our own code before
// tar unpacks anything: every name must stay inside the installation, and so
// must every symbolic link (followed through the package's other links) and
// every hard link. The check is stricter than tar: what it cannot read as a
// plain package (a damaged header, sparse files, devices, global names) is
// refused too, so tar never sees a member we did not.

#include <string_view>

#include "core/common/result.hpp"

namespace quorlane {

inline constexpr std::string_view kPacoteNaoAbriu = "o pacote de atualização não abriu";

// Nothing is written: the whole package is read in memory (the members'
// contents are skipped, only their headers are kept).
[[nodiscard]] Resultado<void> conferir_membros_do_pacote(std::string_view tar_gz);

}  // namespace quorlane
