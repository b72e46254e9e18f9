# PROM assembly: combining MCS files with gaps, the bit count of an MCS file,
# and a full read-write format PROM image.

# Four MCS files of 2 MiB each. Ours start at address 0 and are placed with
# -segaddr; the peers get the same data already at its place, 2 MiB + 256 KiB
# apart, as one Intel HEX stream (one end-of-file record).
asm_part=2097152
asm_step=$((asm_part + 262144))
make_random "$work/asm.bin" $((4 * asm_part))
if ! [ -s "$work/asm-all.mcs" ] || [ "$work/asm.bin" -nt "$work/asm-all.mcs" ]; then
  for i in 0 1 2 3; do
    dd if="$work/asm.bin" of="$work/asm$i.bin" bs="$asm_part" skip="$i" count=1 status=none
    objcopy -I binary -O ihex "$work/asm$i.bin" "$work/asm$i.mcs"
    objcopy -I binary -O ihex --change-addresses $((i * asm_step)) "$work/asm$i.bin" "$work/asm$i-at.mcs"
    rm -f "$work/asm$i.bin"
  done
  { grep -hv '^:00000001FF' "$work"/asm[0-3]-at.mcs; echo ':00000001FF'; } >"$work/asm-all.mcs"
fi
asm_end=$((3 * asm_step + asm_part))

job "MCS combine, 4 x 2 MiB with gaps, 0xFF fill" "$work/asm-all.mcs"
asm_in="$work/asm0.mcs $work/asm1.mcs $work/asm2.mcs $work/asm3.mcs"
ours "promwork -16 -usedataaddr -padFF -segaddr" "$asm_in" "$work/asm-out.mcs" \
  "{promwork} -xopt 1 -d -16 -usedataaddr -padFF -segaddr 0 $asm_step $((2 * asm_step)) $((3 * asm_step)) -i $asm_in -o $work/asm-out.mcs"
peer "objcopy ihex --gap-fill 0xFF" "objcopy -I ihex -O ihex --gap-fill 0xFF $work/asm-all.mcs $work/asm-peer.mcs"
peer "srec_cat ( ... ) -fill 0xFF" "srec_cat '(' $work/asm0-at.mcs -intel $work/asm1-at.mcs -intel $work/asm2-at.mcs -intel $work/asm3-at.mcs -intel ')' -fill 0xFF 0 $asm_end -o $work/asm-peer2.mcs -intel"
end_job

job "MCS bit count" "$work/data.mcs"
# The counts go to the console and the log only; the log is checked without
# its date and clock time.
bits_clock='^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}$|^Elapsed clock time = '
ours "promwork -15 cfg" "$work/data.mcs" "$work/bits.log" \
  "{promwork} -xopt 1 -d -15 cfg -i $work/data.mcs -o $work/bits.txt -l $work/bits.log" "$bits_clock"
ours "promwork -15 data" "$work/data.mcs" "$work/bits.log" \
  "{promwork} -xopt 1 -d -15 data -i $work/data.mcs -o $work/bits.txt -l $work/bits.log" "$bits_clock"
end_job

# A 100,000-byte bitstream padded with 0xFF to the 4 Mbit PROM.
if ! [ -s "$work/bitstream.mcs" ]; then
  python3 -c "import random,sys; r=random.Random($SEED); b=bytearray(r.randbytes(100000)); b[-1]=0; sys.stdout.buffer.write(bytes(b)+b'\xff'*(524288-100000))" >"$work/bitstream.bin"
  objcopy -I binary -O ihex "$work/bitstream.bin" "$work/bitstream.mcs"
  rm -f "$work/bitstream.bin"
fi
job "Read-write format PROM image (4 Mbit)" "$work/bitstream.mcs"
ours "promwork -17 4" "$work/bitstream.mcs" "$work/prom.mcs" \
  "{promwork} -xopt 1 -d -17 4 -i $work/bitstream.mcs -o $work/prom.mcs"
end_job
