#!/bin/sh
# Seeds for scrubber_fuzzer: a boot sector with the first FAT sectors, a root folder and MFT
# records, from volumes mkfs.fat and mkntfs make, each behind the byte that picks its parser.
set -e
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PATH=$PATH:/usr/sbin:/sbin
mkfs.fat -F 12 -C "$work/fat12.img" 2048 >/dev/null
mkfs.fat -F 16 -C "$work/fat16.img" 20480 >/dev/null
for type in 12 16; do
  { printf '\000'; head -c 2560 "$work/fat$type.img"; } >"$out/boot-fat$type"
done
mkfs.fat -F 32 -s 1 -C "$work/fat32.img" 40960 >/dev/null
{ printf '\000'; head -c 4096 "$work/fat32.img"; } >"$out/boot-fat32"
mmd -i "$work/fat16.img" ::DOCS
echo text | mcopy -i "$work/fat16.img" - "::A Long Name.txt"
echo text | mcopy -i "$work/fat16.img" - "::Kept Long Name.txt"
mdel -i "$work/fat16.img" "::A Long Name.txt"
field() { od -An -t u$2 -j $1 -N $2 "$work/fat16.img" | tr -d ' '; }
root=$(( $(field 14 2) + $(field 16 1) * $(field 22 2) ))
{ printf '\001'; dd if="$work/fat16.img" bs=512 skip=$root count=32 2>/dev/null; } >"$out/root-folder"
truncate -s 8M "$work/ntfs.img"
mkntfs -F -f -q -s 512 "$work/ntfs.img" >/dev/null 2>&1
mft=$(od -An -t u8 -j 48 -N 8 "$work/ntfs.img" | tr -d ' ')
cluster=$(( $(od -An -t u1 -j 13 -N 1 "$work/ntfs.img" | tr -d ' ') * 512 ))
for record in 0 5 24; do
  { printf '\002'; dd if="$work/ntfs.img" bs=1024 skip=$(( mft * cluster / 1024 + record )) count=1 2>/dev/null; } \
    >"$out/mft-record-$record"
done
