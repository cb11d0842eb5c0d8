# shellcheck shell=sh
# What a user would write instead: the same 313 bytes from printf and sleep.
printf 'Running tests...'
i=0
while [ "$i" -lt 100 ]; do
	sleep 0.2
	printf .
	i=$((i + 1))
done
printf '\nTesting complete.\n\n\nConclusion: If you can read this, you have a monitor plugged in.\n'
printf '\n\aYou have been the subject of a useless utility by: ZUBO.\n'
printf "Coded in 5 min at Pylonfest '01, for Pylonfest '01.\n"
