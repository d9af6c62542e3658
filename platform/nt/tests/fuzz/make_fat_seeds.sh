#!/usr/bin/env bash
# Seeds for the FAT fuzzer: small volumes of each FAT kind made by mkfs.fat, a tree on each
# written by mtools (folders, long names, a file of several clusters, a hidden one, a deleted
# one, the label), turned into fuzzer inputs.
#   make_fat_seeds.sh SEED_TOOL OUT_DIR
set -euo pipefail

seed_tool=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c 3000 /dev/zero | tr '\0' 'd' >"$work/data.bin"
printf 'hello\n' >"$work/note.txt"
export MTOOLS_SKIP_CHECK=1

# name  fat-bits  kibibytes  sectors-per-cluster  extra mkfs.fat options
while read -r name bits kib cluster options; do
  image="$work/$name.img"
  # shellcheck disable=SC2086
  mkfs.fat -F "$bits" -s "$cluster" -n FUZZSEED -i 1234ABCD $options -C "$image" "$kib" >/dev/null
  mmd -i "$image" '::/A folder' '::/A folder/Deeper'
  mcopy -i "$image" "$work/data.bin" '::/A folder/Long file name.bin'
  mcopy -i "$image" "$work/note.txt" '::/A folder/Deeper/NOTE.TXT'
  mcopy -i "$image" "$work/note.txt" ::/SHORT.TXT
  mcopy -i "$image" "$work/note.txt" ::/doomed.txt
  mdel -i "$image" ::/doomed.txt
  mattrib -i "$image" +h ::/SHORT.TXT
  "$seed_tool" "$image" "$out/$name"
done <<'KINDS'
fat12 12 160 1 -r 32
fat12-clusters-of-two 12 512 2 -r 16
fat16 16 2200 1 -r 64
fat32 32 33300 1 -f 1
KINDS
