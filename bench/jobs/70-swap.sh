# The bytes of each 2- or 4-byte word of an MCS file swapped, and the halves
# of every byte, beside the peer's byte swap filter.
job "MCS word swap" "$work/data.mcs"
ours "promwork -swap 2" "$work/data.mcs" "$work/swap2.mcs" \
  "{promwork} -xopt 1 -d -swap 2 -i $work/data.mcs -o $work/swap2.mcs"
ours "promwork -swap 4" "$work/data.mcs" "$work/swap4.mcs" \
  "{promwork} -xopt 1 -d -swap 4 -i $work/data.mcs -o $work/swap4.mcs"
ours "promwork -swap 4 -reclen 16" "$work/data.mcs" "$work/swap4-16.mcs" \
  "{promwork} -xopt 1 -d -swap 4 -reclen 16 -i $work/data.mcs -o $work/swap4-16.mcs"
ours "promwork -swap nibble" "$work/data.mcs" "$work/swapn.mcs" \
  "{promwork} -xopt 1 -d -swap nibble -i $work/data.mcs -o $work/swapn.mcs"
peer "srec_cat -byte-swap 2" "srec_cat $work/data.mcs -intel -byte-swap 2 -o $work/swap2-srec.mcs -intel"
peer "srec_cat -byte-swap 4" "srec_cat $work/data.mcs -intel -byte-swap 4 -o $work/swap4-srec.mcs -intel"
end_job
