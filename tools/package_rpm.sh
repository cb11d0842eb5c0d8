#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# package_rpm.sh RELEASE [KEY]: writes into RELEASE, the folder tools/dist.sh
# makes, an RPM of each Linux target of the table,
# mocktest-VERSION-1.ARCH.rpm, made by rpmbuild --target ARCH from the
# release's static tarball of it, as it is; signed with gpg's KEY (a
# fingerprint) where KEY is given. The same tarball gives the same RPM, bit
# for bit, before it is signed: its dates are the release's, its build
# host a fixed name.
# package_rpm.sh --arch NAME: the RPM architecture of the table's NAME.
set -eu
# rpm_arch NAME: RPM's name for the processor of the table's NAME.
rpm_arch() {
	case $1 in
	armhf) echo armv7hl ;;
	x86_64 | aarch64 | i686 | ppc64le | riscv64 | s390x) echo "$1" ;;
	*) echo "package_rpm.sh: no RPM architecture for $1" >&2 && return 1 ;;
	esac
}
if [ "${1:-}" = --arch ]; then
	rpm_arch "$2"
	exit
fi
. "$(dirname "$0")/release_inputs.sh"
for tool in rpmbuild rpmsign dpkg-parsechangelog; do
	command -v "$tool" >/dev/null || {
		echo "package_rpm.sh: needs $tool (tools/setup.sh installs it)" >&2
		exit 1
	}
done
key=${2:-}
packager=$(dpkg-parsechangelog -l "$top/doc/changelog" -SMaintainer)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# rpm reads ~/.rpmmacros and keeps its database where %_dbpath says
# (~/.rpmdb on Debian 12, the machine's /var/lib/rpm on 13): here, none of
# the releaser's, and nothing left behind; gpg keeps the releaser's keys.
GNUPGHOME=${GNUPGHOME:-$HOME/.gnupg}
HOME=$work
export GNUPGHOME HOME
printf '%%_dbpath %s\n' "$work/rpmdb" >"$HOME/.rpmmacros"
# The release notes as RPM's %changelog, newest first.
changelog() {
	n=0
	while entry=$(dpkg-parsechangelog -l "$top/doc/changelog" -o "$n" -c 1 -SVersion) && [ -n "$entry" ]; do
		when=$(dpkg-parsechangelog -l "$top/doc/changelog" -o "$n" -c 1 -STimestamp)
		who=$(dpkg-parsechangelog -l "$top/doc/changelog" -o "$n" -c 1 -SMaintainer)
		echo "* $(LC_ALL=C date -u -d "@$when" '+%a %b %d %Y') $who - $entry-1"
		dpkg-parsechangelog -l "$top/doc/changelog" -o "$n" -c 1 -SChanges | tail -n +4 |
			sed -e 's/^  \* /- /' -e 's/^    /  /' -e 's/%/%%/g'
		echo
		n=$((n + 1))
	done
}
echo "$targets" | awk '$2 == "linux" { print $1 }' | while read -r name; do
	arch=$(rpm_arch "$name")
	folder=mocktest-$version-linux-$name
	[ -f "$release/$folder.tar.gz" ] || {
		echo "package_rpm.sh: no $folder.tar.gz in $release" >&2
		exit 1
	}
	rm -rf "$work/top"
	mkdir -p "$work/top/SOURCES"
	cp "$release/$folder.tar.gz" "$work/top/SOURCES/"
	{
		cat <<EOF
Name: mocktest
Version: $version
Release: 1
Summary: $description
License: ISC
Packager: $packager
${homepage:+URL: $homepage
}Source0: $folder.tar.gz
# A static program: it needs nothing, though rpm's ELF reader would ask
# for a dynamic loader of a static PIE.
AutoReq: no

%description
mocktest prints "Running tests...", adds a dot every 200 ms until 100 dots
stand behind it, declares the testing complete and exits with status 52.
This is the release's statically linked program, for any Linux.

%prep
%setup -q -n $folder

%install
install -D -m 0755 mocktest %{buildroot}%{_bindir}/mocktest
install -d -m 0755 %{buildroot}%{_mandir}/man1
gzip -9n <mocktest.1 >%{buildroot}%{_mandir}/man1/mocktest.1.gz

%files
%defattr(0644,root,root,0755)
%attr(0755,root,root) %{_bindir}/mocktest
%license LICENSE.txt LGPL-2.1.txt NOTICE.txt
%{_mandir}/man1/mocktest.1.gz

%changelog
EOF
		changelog
	} >"$work/mocktest.spec"
	# The program is the release's, stripped and for another processor:
	# no build-root policy scripts, debug package or build-id links. The
	# dates are the release's, the build host a fixed name; the licences
	# in /usr/share/licenses/mocktest, as Fedora has them.
	SOURCE_DATE_EPOCH=$epoch rpmbuild --quiet -bb --target "$arch-linux" \
		--define "_topdir $work/top" --define "__os_install_post %{nil}" \
		--define "debug_package %{nil}" --define "_buildhost reproducible" \
		--define "use_source_date_epoch_as_buildtime 1" \
		--define "clamp_mtime_to_source_date_epoch 1" \
		--define "_binary_payload w9.gzdio" --define "_build_id_links none" \
		--define "_docdir_fmt %%{NAME}" \
		"$work/mocktest.spec" >"$work/log" 2>&1 || {
		cat "$work/log" >&2
		exit 1
	}
	rpm=mocktest-$version-1.$arch.rpm
	cp "$work/top/RPMS/$arch/$rpm" "$release/$rpm"
	if [ -n "$key" ]; then
		rpmsign --addsign --define "_gpg_name $key" --define "__gpg $(command -v gpg)" "$release/$rpm" >"$work/log" 2>&1 || {
			cat "$work/log" >&2
			exit 1
		}
	fi
done
