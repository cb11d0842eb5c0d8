#!/bin/sh
# check_release.sh SOURCE: the release command, in a repository of SOURCE's
# files as they are now, refuses a tree with a modified, staged, deleted or
# untracked file, naming it, before it makes anything; ignored files don't
# count. Without a key nothing is signed and it says so (signing is
# check_release_signing.sh's). The source tarball names its commit and is
# the same whatever the clone's core.autocrlf, core.eol, info/attributes or
# the user's own attributes say, its files with LF line ends; the
# releaser's CXXFLAGS and the like don't reach it. A version released from
# a tagged commit is refused from another that changes it; a new packaging
# (a new entry of debian/changelog) of it is made from the tag's source; a
# pre-release version is released under its own name; a release dated
# ahead of the clock, a version git can't tag and one whose numbers Windows
# can't hold are refused; tools/check_reproducible.sh asks at once for the
# tag of the release that a new packaging packages again. A release whose build fails part-way, or that is
# ended by SIGTERM, leaves the last dist/ whole; a new one replaces it with
# build/ on another file system too. Only the source tarball is made
# (tools/dist.sh source), or a build that fails at once: the whole release
# is judged by tools/check_reproducible.sh.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
# shellcheck source=release_fixture.sh
. "$(dirname "$0")/release_fixture.sh"

# refused CHANGE FILE: with the shell command CHANGE done, the release
# fails, names FILE and leaves no dist/ behind; then the change is undone.
refused() {
	sh -c "$1"
	if tools/dist.sh >"$tmp/out" 2>&1; then
		fail "released with $2 changed ($1)"
	else
		grep -q " $2\$" "$tmp/out" || { cat "$tmp/out"; fail "the refusal does not name $2 ($1)"; }
	fi
	[ ! -e dist ] || fail "dist/ is there after a refusal ($1)"
	git reset -q --hard
	git clean -q -f -d
}
refused 'echo "// changed" >>src/main.cpp' src/main.cpp
refused 'echo "int extra;" >src/extra.cpp' src/extra.cpp
refused 'echo "changed" >>doc/README.txt && git add doc/README.txt' doc/README.txt
refused 'rm LICENSE' LICENSE
# The source tarball has no debian/.
if [ -d debian ]; then
	refused 'echo "3.0 (native)" >debian/source/format' debian/source/format
fi

# Ignored files are no part of the source.
mkdir -p build
echo "left over" >build/leftover
tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "an ignored file stopped the release"; }
grep -q 'nothing is signed' "$tmp/out" || fail "the release does not say that nothing is signed"
[ ! -e "dist/$tarball.asc" ] && [ ! -e dist/SHA256SUMS.asc ] || fail "signed with no key"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(cut -d ' ' -f 3- dist/SHA256SUMS)" = "$tarball" ] || fail "SHA256SUMS lists: $(cat dist/SHA256SUMS)"
cp "dist/$tarball" "$tmp/plain.tar.gz"
if tar -xzOf "dist/$tarball" | grep -q "$(printf '\r')"; then
	fail "the source tarball holds CR LF line ends"
fi

# The tarball names its commit; the releaser's compiler and packaging
# variables don't reach it.
[ "$(tar -xzOf "dist/$tarball" "mocktest-$version/doc/commit")" = "$(git rev-parse HEAD)" ] ||
	fail "the source tarball does not name its commit in doc/commit"
CXXFLAGS='-O0 -g' LDFLAGS=-Wl,--build-id=none DEB_BUILD_OPTIONS=nostrip CMAKE_GENERATOR=Ninja \
	tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the release with CXXFLAGS set failed"; }
cmp -s "dist/$tarball" "$tmp/plain.tar.gz" || fail "the source tarball follows CXXFLAGS and the like"

# The releaser's git settings, of the clone and their own: line ends, and
# a filter that marks each line of a file checked out.
git config core.autocrlf true
git config core.eol crlf
echo '* text eol=crlf' >.git/info/attributes
mkdir -p "$HOME/.config/git"
echo '* text eol=crlf filter=mark' >"$HOME/.config/git/attributes"
git config --global filter.mark.smudge 'sed s/^/marked:/'
tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the release with CR LF settings failed"; }
cmp -s "dist/$tarball" "$tmp/plain.tar.gz" ||
	fail "the source tarball follows core.autocrlf, core.eol or the attributes of this clone"
git config --unset core.autocrlf
git config --unset core.eol
rm .git/info/attributes "$HOME/.config/git/attributes"

# debian_entry VERSION: a new entry on top of debian/changelog, signed off
# a minute after doc/changelog's, or now where that minute is to come (a
# version cut a moment ago).
debian_entry() {
	at=$(($(dpkg-parsechangelog -l doc/changelog -STimestamp) + 60))
	[ "$at" -le "$(date +%s)" ] || at=$(date +%s)
	when=$(date -u -R -d "@$at")
	{
		printf 'mocktest (%s) unstable; urgency=medium\n\n  * Packaged again.\n\n' "$1"
		printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' "$when"
		cat debian/changelog
	} >"$tmp/changelog"
	mv "$tmp/changelog" debian/changelog
}
# A version released from its tag's commit is not released from another.
tag=$(upstream_tag "$version")
git -c user.name=someone -c user.email=someone@example.invalid tag -a -m "mocktest $version" "$tag"
echo "// changed" >>src/main.cpp
commit "a change after the release"
rm -rf dist
if tools/dist.sh source >"$tmp/out" 2>&1; then
	fail "released $version again from a commit that changes it"
fi
grep -q "was released from $(git rev-parse "$tag^{commit}")" "$tmp/out" && grep -q doc/changelog "$tmp/out" ||
	{ cat "$tmp/out"; fail "the refusal does not name the release's commit and what to do"; }
[ ! -e dist ] || fail "dist/ is there after a refused release"
git reset -q --hard "$tag"
if [ -d debian ]; then
	# A new packaging of it: debian/ alone changes, with a new entry; its
	# source tarball is the tag's, the one released.
	git clean -q -f -d
	tools/dist.sh source >/dev/null 2>&1
	mv "dist/$tarball" "$tmp/released.tar.gz"
	echo "# changed" >>debian/rules
	commit "packaging changed, no new entry"
	if tools/dist.sh source >"$tmp/out" 2>&1; then
		fail "released a changed packaging under the released packaging's version"
	fi
	package_version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
	revision=${package_version%-*}-$((${package_version##*-} + 1))
	debian_entry "$revision"
	commit "a new packaging"
	tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the new packaging $revision failed"; }
	cmp -s "dist/$tarball" "$tmp/released.tar.gz" ||
		fail "the new packaging $revision ships another $tarball than its release"
	grep -q "not tagged debian/$revision" "$tmp/out" || { cat "$tmp/out"; fail "no word of the tag debian/$revision"; }
	# Where the release's tag is missing, tools/check_reproducible.sh asks
	# for it before it builds anything.
	released=$(git rev-parse "$tag^{commit}")
	git tag -d "$tag" >/dev/null
	if sh tools/check_reproducible.sh >"$tmp/out" 2>&1; then
		fail "tools/check_reproducible.sh checked a new packaging without its release's tag"
	fi
	grep -q "git fetch origin tag $tag" "$tmp/out" || { cat "$tmp/out"; fail "check_reproducible.sh does not ask for $tag"; }
	git -c user.name=someone -c user.email=someone@example.invalid tag -a -m "mocktest $version" "$tag" "$released"
	git reset -q --hard "$tag"
fi
git tag -d "$tag" >/dev/null

# A pre-release: Debian's ~, which sorts before the release; a file name
# holds it as it is, a tag as _ (DEP-14).
{
	printf 'mocktest (9.8.7~rc1) unstable; urgency=medium\n\n  * A pre-release.\n\n'
	printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' "$(date -u -R -d '-1 day')"
	cat doc/changelog
} >"$tmp/changelog"
mv "$tmp/changelog" doc/changelog
if [ -d debian ]; then
	when=$(dpkg-parsechangelog -l doc/changelog -SDate)
	{
		printf 'mocktest (9.8.7~rc1-1) unstable; urgency=medium\n\n  * Packaged.\n\n'
		printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' "$when"
		cat debian/changelog
	} >"$tmp/changelog"
	mv "$tmp/changelog" debian/changelog
fi
commit "a pre-release"
tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the pre-release failed"; }
[ -f "dist/mocktest-9.8.7~rc1.tar.gz" ] || fail "no mocktest-9.8.7~rc1.tar.gz: $(ls dist)"
grep -q "not tagged v9.8.7_rc1" "$tmp/out" || { cat "$tmp/out"; fail "no word of the tag v9.8.7_rc1"; }

# Dated ahead of this machine's clock: refused, and said so.
rm -rf dist
if SOURCE_DATE_EPOCH=$(($(date +%s) + 86400)) tools/dist.sh source >"$tmp/out" 2>&1; then
	fail "released with a date ahead of the clock"
fi
grep -q "clock" "$tmp/out" || { cat "$tmp/out"; fail "the refusal of a future date does not say why"; }
[ ! -e dist ] || fail "dist/ is there after a future date"

# A build that fails part-way, once the source tarball is made: the last
# dist/ as it was, and no artefact of it there.
tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the pre-release failed again"; }
cp dist/SHA256SUMS "$tmp/last.sums"
# whole_last WHEN: dist/ is the last release, whole, and no staging folder
# is left beside it.
whole_last() {
	cmp -s dist/SHA256SUMS "$tmp/last.sums" || fail "dist/ is not the last release $1: $(ls dist 2>&1)"
	(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "the last dist/ does not hold $1"
	[ -z "$(find . -maxdepth 1 -name '.dist.new.*')" ] || fail "a staging folder is left $1"
}
sed -i 's/^\(\t"x86_64 *linux *64 *\)x86_64-linux-gnu /\1nonesuch-linux-gnu /' cmake/targets.cmake
grep -q nonesuch cmake/targets.cmake || fail "no target made to fail"
commit "a target whose compiler is missing"
if tools/dist.sh >"$tmp/out" 2>&1; then
	fail "released with a build that fails"
fi
[ -f "build/dist/out/mocktest-9.8.7~rc1.tar.gz" ] || fail "the release failed before it made the source tarball"
whole_last "after a failed build"
git reset -q --hard HEAD~1

# A version that git can't tag, or whose numbers Windows can't hold (16
# bits each): refused before anything is made, saying why.
while read -r bad why; do
	{
		printf 'mocktest (%s) unstable; urgency=medium\n\n  * Refused.\n\n' "$bad"
		printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' "$(date -u -R -d '-1 hour')"
		cat doc/changelog
	} >"$tmp/changelog"
	cp "$tmp/changelog" doc/changelog
	if [ -d debian ]; then
		{
			printf 'mocktest (%s-1) unstable; urgency=medium\n\n  * Refused.\n\n' "$bad"
			printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' \
				"$(dpkg-parsechangelog -l doc/changelog -SDate)"
			cat debian/changelog
		} >"$tmp/changelog"
		cp "$tmp/changelog" debian/changelog
	fi
	commit "the version $bad"
	rm -rf build/dist
	if tools/dist.sh source >"$tmp/out" 2>&1; then
		fail "released the version $bad"
	fi
	grep -q "$why" "$tmp/out" || { cat "$tmp/out"; fail "the refusal of $bad does not say: $why"; }
	[ ! -e build/dist ] || fail "something was made for $bad: $(ls build/dist)"
	whole_last "after the version $bad"
	git reset -q --hard HEAD~1
done <<EOF
1.2.0~rc..1 git can't name a tag
1.2.0~rc1.lock git can't name a tag
1.65536.0 above 65535
65536.0.0 above 65535
EOF

# A release ended by SIGTERM part-way leaves the last dist/ whole: before
# the new one is staged, as it was; once it is, the last or the new one.
cp -R dist "$tmp/last"
echo "// another" >>src/main.cpp
commit "a change that a new release would ship"
tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the new release failed"; }
cp dist/SHA256SUMS "$tmp/new.sums"
# terminated_when WHAT EITHER: the release, sent SIGTERM once WHAT (a
# shell test) holds; with EITHER, the new dist/ may have replaced the last.
terminated_when() {
	rm -rf dist
	cp -R "$tmp/last" dist
	tools/dist.sh source >"$tmp/out" 2>&1 &
	pid=$!
	while kill -0 "$pid" 2>/dev/null && ! sh -c "$1"; do
		sleep 0.01
	done
	kill -TERM "$pid" 2>/dev/null || true
	wait "$pid" 2>/dev/null || true
	if [ -n "${2:-}" ] && cmp -s dist/SHA256SUMS "$tmp/new.sums"; then
		(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "the new dist/ does not hold ($1)"
	else
		whole_last "after SIGTERM ($1)"
	fi
}
terminated_when true
terminated_when '[ -d build/dist/out ]'
terminated_when 'ls build/dist/out/*.tar.gz >/dev/null 2>&1'
terminated_when 'ls -d .dist.new.* >/dev/null 2>&1' either
git reset -q --hard HEAD~1
rm -rf dist
mv "$tmp/last" dist

# With build/ on another file system than dist/ (/dev/shm), the new
# dist/ replaces the last one whole.
elsewhere=$(mktemp -d /dev/shm/mocktest-build-XXXXXX 2>/dev/null) || elsewhere=
if [ -n "$elsewhere" ] && [ "$(stat -c %d "$elsewhere")" != "$(stat -c %d .)" ]; then
	rm -rf build
	ln -s "$elsewhere" build
	cp dist/SHA256SUMS "$tmp/first.sums"
	echo "// elsewhere" >>src/main.cpp
	commit "a change built elsewhere"
	tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the release with build/ elsewhere failed"; }
	! cmp -s dist/SHA256SUMS "$tmp/first.sums" || fail "dist/ was not replaced with build/ elsewhere"
	(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "dist/ made with build/ elsewhere does not hold"
	rm -rf build "$elsewhere"
	git reset -q --hard HEAD~1
else
	echo "not tried: no other file system for build/ (/dev/shm)"
	[ -z "$elsewhere" ] || rmdir "$elsewhere"
fi
exit $status
