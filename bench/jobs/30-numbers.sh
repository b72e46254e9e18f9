# Number conversions, ASCII dumps and random MCS files.

# Text workloads from the seeded data: decimal bytes 16 to a line, and the
# data's little-endian 32-bit words as hex and as decimal, 8 to a line.
make_numbers() {
  [ -s "$work/data.$1" ] && [ "$work/data.$1" -nt "$work/data.bin" ] && return 0
  python3 - "$work/data.bin" "$work/data.$1" "$1" <<'PY'
import struct, sys
kind = sys.argv[3]
form = '%08X' if kind == 'l32' else '%u'
# A block at a time (a whole number of lines), so large sizes fit in memory.
with open(sys.argv[1], 'rb') as src, open(sys.argv[2], 'w') as out:
    while data := src.read(1 << 20):
        if kind == 'dec':
            for i in range(0, len(data), 16):
                out.write(' '.join(str(b) for b in data[i:i + 16]) + '\n')
        else:
            words = struct.unpack('<%dI' % (len(data) // 4), data[:len(data) // 4 * 4])
            for i in range(0, len(words), 8):
                out.write(' '.join(form % w for w in words[i:i + 8]) + '\n')
PY
}
make_numbers dec
make_numbers l32
make_numbers u32

job "ASCII dump (counted on the data bytes)" "$work/data.bin"
ours "promwork -5 (HEX input)" "$work/data.hex" "$work/dump5.txt" \
  "{promwork} -xopt 1 -d -5 -i $work/data.hex -o $work/dump5.txt"
ours "promwork -6 (MCS input)" "$work/data.mcs" "$work/dump6.txt" \
  "{promwork} -xopt 1 -d -6 -i $work/data.mcs -o $work/dump6.txt"
peer "xxd" "xxd $work/data.bin >$work/dump.xxd"
end_job

job "MCS to decimal bytes and 32-bit words" "$work/data.mcs"
ours "promwork -3" "$work/data.mcs" "$work/num3.txt" \
  "{promwork} -xopt 1 -d -3 -i $work/data.mcs -o $work/num3.txt"
ours "promwork -11" "$work/data.mcs" "$work/num11.txt" \
  "{promwork} -xopt 1 -d -11 -i $work/data.mcs -o $work/num11.txt"
ours "promwork -13 -signed" "$work/data.mcs" "$work/num13.txt" \
  "{promwork} -xopt 1 -d -13 -signed -i $work/data.mcs -o $work/num13.txt"
peer "objcopy -I ihex -O binary" "objcopy -I ihex -O binary $work/data.mcs $work/num.bin"
end_job

job "Decimal bytes to MCS" "$work/data.dec"
ours "promwork -4" "$work/data.dec" "$work/num4.mcs" \
  "{promwork} -xopt 1 -d -4 -i $work/data.dec -o $work/num4.mcs"
ours "promwork -4 -reclen 16" "$work/data.dec" "$work/num4-16.mcs" \
  "{promwork} -xopt 1 -d -4 -i $work/data.dec -o $work/num4-16.mcs -reclen 16"
end_job

job "32-bit hex words to MCS" "$work/data.l32"
ours "promwork -12" "$work/data.l32" "$work/num12.mcs" \
  "{promwork} -xopt 1 -d -12 -i $work/data.l32 -o $work/num12.mcs"
end_job

job "32-bit decimal words to MCS" "$work/data.u32"
ours "promwork -14" "$work/data.u32" "$work/num14.mcs" \
  "{promwork} -xopt 1 -d -14 -i $work/data.u32 -o $work/num14.mcs"
end_job

# 8 MiB of random data; the peer writes an MCS file of the same size.
head -c 8388608 "$work/data.bin" >"$work/data8m.bin"
job "Random MCS file of 8 MiB (counted on the data bytes)" "$work/data8m.bin"
ours "promwork -10 65536" "$work/data.dec" "$work/random.mcs" \
  "{promwork} -xopt 1 -d -10 65536 -i $work/data.dec -o $work/random.mcs"
peer "objcopy -I binary -O ihex" "objcopy -I binary -O ihex $work/data8m.bin $work/random-peer.mcs"
end_job
