# MCS to a raw binary: the image from its lowest address to its highest,
# holes filled with 0xFF.
job "MCS to binary" "$work/data.mcs"
ours "promwork -mcs2bin" "$work/data.mcs" "$work/mcs2bin.bin" \
  "{promwork} -xopt 1 -d -mcs2bin -i $work/data.mcs -o $work/mcs2bin.bin"
peer "objcopy -I ihex --gap-fill 0xFF -O binary" \
  "objcopy -I ihex --gap-fill 0xFF -O binary $work/data.mcs $work/mcs2bin-objcopy.bin"
peer "srec_cat -intel -o -binary" "srec_cat $work/data.mcs -intel -o $work/mcs2bin-srec.bin -binary"
end_job
