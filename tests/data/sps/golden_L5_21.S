H26 Created from database by zelmor v. 6.6.0.29 at 2024.03.07. 14:05            
H00 SPS format version number   SPS2.1                                          
H26 SPS format version 1.0 H26
H26 Datum H26
H26              ________ __    ____    __    _________          ______   ______
H26 Created from database by an earlier run
H26 Client: õrség Kft.
H26 Line Name        | Index  Depth     Water Depth  Northing  Elevation       |
H26 |      Point     | |Code  |   Datum |     Easting  |         |     Day     |
H26 |      |         | || Static  |   Uphole  |        |         |     |  Time |
H26_|    1 |       2 | || |  3|   |   |4|     |  5     |   6     |   7 |  |    8
H26 5678901234567890123456789012345678901234567890123456789012345678901234567890
H26        __________  _  ____    ____  ______         __________      ___      
S      1.00    102.00  1G   0012.0 10015   3.5 650000.5 5200000.2 123.4123101500
S      1.00    101.00  11  -1212.0 10015   3.5 650000.5 5200000.2 123.4123101500
