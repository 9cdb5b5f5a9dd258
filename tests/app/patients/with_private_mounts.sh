#!/usr/bin/env bash
# Runs a test program in a private mount namespace of its own (propagation
# private), so that the drives it mounts and unmounts are seen by it alone
# and vanish with it. Where no such namespace can be made (not root, no
# unshare), says so and exits 77 (ctest: skipped).
#   with_private_mounts.sh TEST_PROGRAM [gtest arguments]
set -u
if ! unshare --mount --propagation private true 2>/dev/null; then
  echo "sem como criar um espaço de montagem próprio aqui (é preciso ser root e ter o unshare)" >&2
  exit 77
fi
exec unshare --mount --propagation private -- "$@"
