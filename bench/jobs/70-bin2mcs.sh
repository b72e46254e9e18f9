# A raw binary and a BIT file (the same data after a header) to MCS with
# -bin2mcs, beside objcopy and srec_cat on the raw binary; the -info report
# of the BIT file, which reads it all (random data holds no sync word).
if ! [ -s "$work/data.bit" ] || [ "$work/data.bin" -nt "$work/data.bit" ]; then
  python3 -c "
import struct, sys
def text(key, value):
    value = value.encode() + b'\0'
    return key + struct.pack('>H', len(value)) + value
data = open(sys.argv[1], 'rb').read()
header = bytes.fromhex('00090ff00ff00ff00ff0000001') + text(b'a', 'bench;rev=0x001') + \
    text(b'b', 'demo-p40') + text(b'c', '2026/12/17') + text(b'd', '10:11:12') + b'e' + struct.pack('>I', len(data))
sys.stdout.buffer.write(header + data)" "$work/data.bin" >"$work/data.bit"
fi

job "Binary to MCS" "$work/data.bin"
ours "promwork -bin2mcs" "$work/data.bin" "$work/bin2mcs.mcs" \
  "{promwork} -xopt 1 -d -bin2mcs -i $work/data.bin -o $work/bin2mcs.mcs"
ours "promwork -bin2mcs (BIT file)" "$work/data.bit" "$work/bin2mcs-bit.mcs" \
  "{promwork} -xopt 1 -d -bin2mcs -i $work/data.bit -o $work/bin2mcs-bit.mcs"
peer "objcopy -I binary -O ihex" "objcopy -I binary -O ihex $work/data.bin $work/bin2mcs-peer.mcs"
peer "srec_cat -binary -o -intel" "srec_cat $work/data.bin -binary -o $work/bin2mcs-srec.mcs -intel -obs=32"
end_job

job "cfgpeek -info" "$work/data.bit"
ours "cfgpeek -info" "$work/data.bit" "$work/info-bit.txt" \
  "{cfgpeek} -d -info -i $work/data.bit -o $work/info-bit.txt"
end_job
