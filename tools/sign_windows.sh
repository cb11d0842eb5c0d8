#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
#
# sign_windows.sh ZIP: signs each .exe of the zip ZIP in place with
# Authenticode, by osslsigncode, where MOCKTEST_WINDOWS_CERT names the
# certificate and its key: a PKCS#12 file, or a pkcs11: URI of both in a
# token, whose module MOCKTEST_WINDOWS_PKCS11_MODULE names.
# MOCKTEST_WINDOWS_CERT_PASS is the file's passphrase or the token's PIN,
# where it has one; MOCKTEST_WINDOWS_TIMESTAMP the URL of an RFC 3161
# timestamp server, where one is to be used. Without MOCKTEST_WINDOWS_CERT
# the zip stays as it is, and this says so. Only the signature is added:
# each signed exe gives back the unsigned one, bit for bit, when its
# signature is removed, and the zip is otherwise the same.
#
# sign_windows.sh unsigned ZIP OUT: OUT is ZIP with the signature of each
# signed .exe removed, which is the zip as it was before it was signed:
# what a rebuild of the release, unsigned, compares.
#
# sign_windows.sh variables: the names of the variables that signing reads.
set -eu
if [ "${1:-}" = variables ]; then
	echo MOCKTEST_WINDOWS_CERT MOCKTEST_WINDOWS_CERT_PASS MOCKTEST_WINDOWS_PKCS11_MODULE \
		MOCKTEST_WINDOWS_TIMESTAMP
	exit 0
fi

refuse() {
	echo "sign_windows.sh: $*" >&2
	exit 1
}

# exes ZIP: the names of the zip's .exe files, a line each.
exes() {
	zipinfo -1 "$1" | grep -i '\.exe$' || true
}

# replace ZIP NAME FILE: the zip's file NAME becomes FILE, with the mode and
# the time it had, and nothing else of the zip changes.
replace() {
	touch -r "$work/files/$2" "$work/time"
	cat "$3" >"$work/files/$2"
	touch -r "$work/time" "$work/files/$2"
	(cd "$work/files" && TZ=UTC zip -q -X -D -9 "$1" "$2")
}

mode=sign
if [ "${1:-}" = unsigned ]; then
	mode=unsigned
	shift
fi
case $mode.$# in
sign.1 | unsigned.2) ;;
*) refuse "usage: sign_windows.sh ZIP | sign_windows.sh unsigned ZIP OUT" ;;
esac
zip=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
if [ $mode = sign ] && [ -z "${MOCKTEST_WINDOWS_CERT:-}" ]; then
	echo "MOCKTEST_WINDOWS_CERT is not set: $(basename "$zip") holds unsigned programs"
	exit 0
fi
command -v osslsigncode >/dev/null || refuse "no osslsigncode (Debian: osslsigncode)"
command -v zip >/dev/null && command -v zipinfo >/dev/null ||
	refuse "no zip or zipinfo (Debian: zip, unzip)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"

if [ $mode = unsigned ]; then
	out=$2
	cp "$zip" "$work/out.zip"
	for name in $(exes "$zip"); do
		unzip -q -d "$work/files" "$zip" "$name"
		# A program that is not signed stays as it is.
		osslsigncode remove-signature -in "$work/files/$name" -out "$work/unsigned" \
			>/dev/null 2>&1 || continue
		replace "$work/out.zip" "$name" "$work/unsigned"
	done
	cp "$work/out.zip" "$out"
	exit 0
fi

# How osslsigncode finds the key and the certificate.
case $MOCKTEST_WINDOWS_CERT in
pkcs11:*)
	[ -n "${MOCKTEST_WINDOWS_PKCS11_MODULE:-}" ] ||
		refuse "MOCKTEST_WINDOWS_CERT names a token: MOCKTEST_WINDOWS_PKCS11_MODULE must name its module"
	set -- -pkcs11module "$MOCKTEST_WINDOWS_PKCS11_MODULE" -pkcs11cert "$MOCKTEST_WINDOWS_CERT" \
		-key "$MOCKTEST_WINDOWS_CERT"
	;;
*)
	[ -f "$MOCKTEST_WINDOWS_CERT" ] || refuse "MOCKTEST_WINDOWS_CERT: no file $MOCKTEST_WINDOWS_CERT"
	set -- -pkcs12 "$MOCKTEST_WINDOWS_CERT"
	;;
esac
# The passphrase from a file of the user's alone, never on a command line.
if [ -n "${MOCKTEST_WINDOWS_CERT_PASS:-}" ]; then
	(umask 077 && printf '%s' "$MOCKTEST_WINDOWS_CERT_PASS" >"$work/pass")
	set -- "$@" -readpass "$work/pass"
elif [ "$1" = -pkcs12 ]; then
	set -- "$@" -pass ''
fi
[ -z "${MOCKTEST_WINDOWS_TIMESTAMP:-}" ] || set -- "$@" -ts "$MOCKTEST_WINDOWS_TIMESTAMP"
names=$(exes "$zip")
[ -n "$names" ] || refuse "$zip holds no .exe to sign"
for name in $names; do
	unzip -q -d "$work/files" "$zip" "$name"
	program=$work/files/$name
	! osslsigncode remove-signature -in "$program" -out "$work/unsigned" >/dev/null 2>&1 ||
		refuse "$name in $(basename "$zip") is signed already"
	osslsigncode sign "$@" -h sha256 -n mocktest -in "$program" -out "$work/signed" \
		>"$work/log" 2>&1 || { cat "$work/log" >&2; refuse "can't sign $name"; }
	osslsigncode remove-signature -in "$work/signed" -out "$work/unsigned" >/dev/null 2>&1 &&
		cmp -s "$work/unsigned" "$program" ||
		refuse "$name, signed, does not give back the unsigned program without its signature"
	replace "$zip" "$name" "$work/signed"
	echo "signed $name in $(basename "$zip")"
done
