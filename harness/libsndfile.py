"""Debian's libsndfile through ctypes, for reading sound files back as the
programs' own library reads them (RF64 and Opus included)."""

import ctypes
import ctypes.util

SFM_READ = 0x10


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int),
                ("channels", ctypes.c_int), ("format", ctypes.c_int),
                ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


sndfile = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
sndfile.sf_open.restype = ctypes.c_void_p
sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
for _read in (sndfile.sf_readf_short, sndfile.sf_readf_float):
    _read.restype = ctypes.c_int64
    _read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
sndfile.sf_close.argtypes = [ctypes.c_void_p]
