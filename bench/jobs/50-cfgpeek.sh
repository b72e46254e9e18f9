# cfgpeek's three forms of a raw bitstream, beside xxd.
job "cfgpeek dump" "$work/data.bin"
ours "cfgpeek (dump)" "$work/data.bin" "$work/peek.txt" \
  "{cfgpeek} -d -i $work/data.bin -o $work/peek.txt"
peer "xxd" "xxd $work/data.bin >$work/peek-xxd.txt"
end_job

job "cfgpeek -hex" "$work/data.bin"
ours "cfgpeek -hex" "$work/data.bin" "$work/peek.hex" \
  "{cfgpeek} -d -hex -i $work/data.bin -o $work/peek.hex"
peer "xxd -p -c 32" "xxd -p -c 32 $work/data.bin >$work/peek-xxd.hex"
end_job

# The peer builds the same COE text (header, 16-bit words, eight a line)
# from a script file: its sed program holds commas, which the timing CSV
# does not quote apart.
cat >"$work/coe-peer.sh" <<'PEER'
printf '; Memory initialization file [%s]\n; - generated from [%s]\nmemory_initialization_radix = 16;\nmemory_initialization_vector = \n' "$2" "$1"
xxd -p -c 16 "$1" | sed -e 's/..../&,/g; s/,$//; y/abcdef/ABCDEF/; $!s/$/,/; $s/$/;/'
PEER
job "cfgpeek -coe" "$work/data.bin"
ours "cfgpeek -coe" "$work/data.bin" "$work/peek.coe" \
  "{cfgpeek} -d -coe -i $work/data.bin -o $work/peek.coe"
peer "xxd -p -c 16 + sed (same COE text)" "bash $work/coe-peer.sh $work/data.bin $work/peek-sed.coe >$work/peek-sed.coe"
end_job
