#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_windows_signing.sh BUILD VERSION NAME TRIPLE WINE SOURCE: the zip
# that cpack makes of the Windows build in BUILD (of the system NAME, for
# TRIPLE), signed by tools/sign_windows.sh as the release signs it, with a
# throwaway certificate made here: its mocktest.exe carries a signature
# that osslsigncode verifies against that certificate and not against
# another, with a passphrase or none; the zip still passes
# check_windows_zip.sh; the signed program still runs exact under Wine
# (the loader WINE, in WINEPREFIX); and with the signatures removed the
# zip is the unsigned one, bit for bit, which is what a rebuild of the
# release compares. Without a certificate the zip is left as it is, and
# the tool says so; a wrong passphrase signs nothing. An empty BUILD: no
# cross compiler.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
[ $# -eq 6 ] || { echo "usage: check_windows_signing.sh BUILD VERSION NAME TRIPLE WINE SOURCE"; exit 2; }
build=$1 version=$2 name=$3 triple=$4 wine=$5 source=$6
[ -n "$build" ] || skip "no $triple-g++"
[ -n "$wine" ] || skip "no Wine loader for $triple (wine64, wine32)"
need osslsigncode osslsigncode
need openssl openssl
need zip zip
need zipinfo unzip
sign=$source/tools/sign_windows.sh
folder=mocktest-$version-$name
(unset SOURCE_DATE_EPOCH && cpack --config "$build/CPackConfig.cmake" -B "$tmp/cpack" >/dev/null)
unsigned=$tmp/cpack/$folder.zip
[ -f "$unsigned" ] || { echo "no $unsigned"; exit 1; }

# certificate NAME PASSPHRASE: a self-signed code-signing certificate,
# NAME.pem, and it with its key in NAME.p12.
certificate() {
	openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=mocktest $1" \
		-addext extendedKeyUsage=codeSigning -keyout "$tmp/$1.key" -out "$tmp/$1.pem" 2>/dev/null
	openssl pkcs12 -export -inkey "$tmp/$1.key" -in "$tmp/$1.pem" -out "$tmp/$1.p12" \
		-passout "pass:$2"
}
certificate other ''
unset MOCKTEST_WINDOWS_CERT MOCKTEST_WINDOWS_CERT_PASS MOCKTEST_WINDOWS_PKCS11_MODULE \
	MOCKTEST_WINDOWS_TIMESTAMP

# No certificate: nothing changes, and it says so.
cp "$unsigned" "$tmp/plain.zip"
said=$(sh "$sign" "$tmp/plain.zip")
cmp -s "$tmp/plain.zip" "$unsigned" || fail "without a certificate the zip changed"
echo "$said" | grep -q 'not set.*unsigned' || fail "without a certificate it does not say so: $said"

# With a PKCS#12 file, its passphrase empty or not.
for passphrase in '' 'open sesame'; do
	case=${passphrase:+with a passphrase}
	case=${case:-with no passphrase}
	certificate mine "$passphrase"
	mkdir -p "$tmp/signed"
	signed=$tmp/signed/$folder.zip
	cp "$unsigned" "$signed"
	if ! MOCKTEST_WINDOWS_CERT=$tmp/mine.p12 MOCKTEST_WINDOWS_CERT_PASS=$passphrase \
		sh "$sign" "$signed" >"$tmp/log" 2>&1; then
		cat "$tmp/log"
		fail "$case: signing failed"
		continue
	fi
	rm -rf "$tmp/x"
	mkdir "$tmp/x"
	(cd "$tmp/x" && unzip -q "$signed")
	exe=$tmp/x/$folder/mocktest.exe
	osslsigncode verify -CAfile "$tmp/mine.pem" -in "$exe" >"$tmp/log" 2>&1 ||
		{ cat "$tmp/log"; fail "$case: the signature does not verify against the certificate"; }
	! osslsigncode verify -CAfile "$tmp/other.pem" -in "$exe" >/dev/null 2>&1 ||
		fail "$case: the signature verifies against another certificate"
	sh "$(dirname "$0")/check_windows_zip.sh" "$signed" "$version" "$name" "$triple" "$source" \
		>"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "$case: the signed zip fails its check"; }
	sh "$sign" unsigned "$signed" "$tmp/back.zip"
	cmp -s "$tmp/back.zip" "$unsigned" ||
		fail "$case: without its signatures the zip is not the unsigned one"
	if [ -z "$passphrase" ]; then
		# Once is enough: a run takes 20 s.
		code=0
		WINEDEBUG=-all timeout 120 "$wine" "$exe" >"$tmp/out" || code=$?
		[ "$code" -eq "$run_exit_status" ] || fail "the signed program ended with $code, not $run_exit_status"
		whole_run crlf >"$tmp/want"
		same "$tmp/want" "$tmp/out" "the signed program's run" "$texts" || status=1
	fi
done

# A wrong passphrase signs nothing.
cp "$unsigned" "$tmp/wrong.zip"
! MOCKTEST_WINDOWS_CERT=$tmp/mine.p12 MOCKTEST_WINDOWS_CERT_PASS=wrong sh "$sign" "$tmp/wrong.zip" \
	>/dev/null 2>&1 || fail "signed with a wrong passphrase"
cmp -s "$tmp/wrong.zip" "$unsigned" || fail "a wrong passphrase changed the zip"
exit $status
