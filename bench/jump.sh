#!/bin/sh
# The menu jump as a sysop would script it with od and dd: read the menu code at bytes 28-29
# of NWORK/DOORS.TMP (least significant byte first), write the new one in place.
# Usage: jump.sh NODE MENU
file="$1/NWORK/DOORS.TMP"

case "$2" in
  [Dd][Oo][Oo][Rr][Ss]) code=0 to="Doors Menu" ;;
  [Ll][Oo][Gg][Oo][Nn]) code=3 to="Logon" ;;
  [Mm][Aa][Ii][Nn]) code=4 to="Main Menu" ;;
  [Ff][Ii][Ll][Ee][Ss]) code=5 to="Files Menu" ;;
  [Mm][Ee][Ss][Ss][Aa][Gg][Ee]) code=6 to="Message Menu" ;;
  [Ss][Yy][Ss][Oo][Pp]) code=7 to="Sysop Menu" ;;
  *) echo "Error: $2"; exit 0 ;;
esac

old=$(od -A n -t d2 --endian=little -j 28 -N 2 "$file") || exit 255
case $old in
  *[!\ 0-9-]*|"") from="" ;;
  *) case $((old)) in
       0) from="Doors Menu" ;; 3) from="Logon" ;; 4) from="Main Menu" ;;
       5) from="Files Menu" ;; 6) from="Mesage Menu" ;; 7) from="Sysop Menu" ;;
       *) from="" ;;
     esac ;;
esac

printf '%b' "\\$(printf %04o "$code")\\0000" |
  dd of="$file" bs=1 seek=28 count=2 conv=notrunc,fdatasync status=none || exit 255
echo "Jumping from $from to $to."
