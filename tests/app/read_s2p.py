"""Prints what scikit-rf reads from a Touchstone file: per point the frequency in Hz, S11 and
S21 in dB, separated by blanks."""
import contextlib
import sys

with contextlib.redirect_stdout(sys.stderr):  # its notices are not data
    import skrf

network = skrf.Network(sys.argv[1])
for f, s in zip(network.f, network.s_db):
    print("%.12g %.6g %.6g" % (f, s[0][0], s[1][0]))
