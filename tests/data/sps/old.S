H00 SPS format version num.     SPS001
H26 hand made test line ALPHA-7
SALPHA-7              1021 2      12           650025.0 5200010.0 121.0123101500
SALPHA-7              1041 2      12           650075.0 5200010.0 122.0123101500
SALPHA-7              1061 2      12           650125.0 5200010.0 123.0123101500
