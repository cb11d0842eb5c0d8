# shellcheck shell=sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# Sourced by the checks that set the monotonic clock, after check.sh.
# time_namespace: sets in_time_namespace to the command that runs a
# command in a time namespace of its own, given --monotonic=SECONDS first:
# as root, or, where the system lets a user make a user namespace, as root
# of one (a chroot refuses that even to root). Skips the check where
# neither works.
time_namespace() {
	need unshare util-linux
	for in_time_namespace in "unshare --time --fork" \
		"unshare --user --map-root-user --time --fork"; do
		refusal=$($in_time_namespace --monotonic=1 true 2>&1) && return 0
	done
	skip "can't make a time namespace here: as root, it needs a kernel with time" \
		"namespaces; as another user, user namespaces too ($refusal)"
}
