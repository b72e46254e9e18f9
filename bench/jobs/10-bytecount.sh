# Byte count of an MCS file.
job "MCS byte count" "$work/data.mcs"
ours "promwork -bytecount" "$work/data.mcs" "$work/count.txt" \
  "{promwork} -xopt 1 -d -bytecount -i $work/data.mcs -o $work/count.txt"
peer "size --target=ihex" "size --target=ihex $work/data.mcs"
end_job
