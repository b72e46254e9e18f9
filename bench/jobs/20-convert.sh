# HEX text to MCS, MCS to HEX text, and the checksum rewrite of an MCS file.
job "HEX text to MCS" "$work/data.hex"
ours "promwork -0" "$work/data.hex" "$work/conv.mcs" \
  "{promwork} -xopt 1 -d -i $work/data.hex -o $work/conv.mcs"
ours "promwork -0 -reclen 16" "$work/data.hex" "$work/conv16.mcs" \
  "{promwork} -xopt 1 -d -i $work/data.hex -o $work/conv16.mcs -reclen 16"
peer "xxd -r -p + objcopy -I binary -O ihex" \
  "xxd -r -p $work/data.hex $work/conv.bin && objcopy -I binary -O ihex $work/conv.bin $work/conv-peer.mcs"
peer "xxd -r -p + srec_cat -binary -o -intel" \
  "xxd -r -p $work/data.hex $work/conv.bin && srec_cat $work/conv.bin -binary -o $work/conv-srec.mcs -intel -obs=32"
end_job

job "MCS to HEX text" "$work/data.mcs"
ours "promwork -1" "$work/data.mcs" "$work/conv.hex" \
  "{promwork} -xopt 1 -d -1 -i $work/data.mcs -o $work/conv.hex"
peer "objcopy -O binary + xxd -p -c 32" \
  "objcopy -I ihex -O binary $work/data.mcs $work/conv.bin && xxd -p -c 32 $work/conv.bin >$work/conv-peer.hex"
peer "srec_cat -intel -o -binary + xxd -p -c 32" \
  "srec_cat $work/data.mcs -intel -o $work/conv.bin -binary && xxd -p -c 32 $work/conv.bin >$work/conv-srec.hex"
end_job

job "MCS checksum rewrite" "$work/data.mcs"
ours "promwork -7" "$work/data.mcs" "$work/conv7.mcs" \
  "{promwork} -xopt 1 -d -7 -i $work/data.mcs -o $work/conv7.mcs"
peer "objcopy -I ihex -O ihex" "objcopy -I ihex -O ihex $work/data.mcs $work/conv7-peer.mcs"
peer "srec_cat -intel -o -intel" "srec_cat $work/data.mcs -intel -o $work/conv7-srec.mcs -intel"
end_job

job "MCS byte reverse and rotate" "$work/data.mcs"
ours "promwork -8" "$work/data.mcs" "$work/conv8.mcs" \
  "{promwork} -xopt 1 -d -8 -i $work/data.mcs -o $work/conv8.mcs"
ours "promwork -9 3" "$work/data.mcs" "$work/conv9.mcs" \
  "{promwork} -xopt 1 -d -9 3 -i $work/data.mcs -o $work/conv9.mcs"
end_job
