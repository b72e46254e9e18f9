# Checking images: two MCS files of the same data in records of other
# lengths compared by content, the layout and sums of one, and a raw
# read-back of it verified.
if ! [ -s "$work/data-other.mcs" ] || [ "$work/data.mcs" -nt "$work/data-other.mcs" ]; then
  srec_cat "$work/data.bin" -binary -o "$work/data-other.mcs" -intel -line-length=76 -address-length=4
fi

job "MCS compare, the same data in other records" "$work/data.mcs"
ours "promwork -compare" "$work/data.mcs $work/data-other.mcs" "$work/compare.txt" \
  "{promwork} -xopt 1 -d -compare -i $work/data.mcs $work/data-other.mcs -o $work/compare.txt"
peer "srec_cmp" "srec_cmp $work/data.mcs -intel $work/data-other.mcs -intel"
end_job

job "MCS info: ranges and sums" "$work/data.mcs"
ours "promwork -info" "$work/data.mcs" "$work/info.txt" \
  "{promwork} -xopt 1 -d -info -i $work/data.mcs -o $work/info.txt"
ours "promwork -info -json" "$work/data.mcs" "$work/info.json" \
  "{promwork} -xopt 1 -d -info -json -i $work/data.mcs -o $work/info.json"
peer "srec_info" "srec_info $work/data.mcs -intel"
end_job

job "MCS verify of a read-back" "$work/data.mcs"
ours "promwork -verify" "$work/data.mcs $work/data.bin" "$work/verify.txt" \
  "{promwork} -xopt 1 -d -verify -i $work/data.mcs $work/data.bin -o $work/verify.txt"
peer "objcopy -O binary + cmp" "objcopy -I ihex -O binary $work/data.mcs $work/verify-peer.bin && cmp $work/verify-peer.bin $work/data.bin"
end_job
