#!/bin/sh
# Rebuilds the dBase files written by other programs from the CSV files here
# (column types in the .csvt beside each): GDAL's ogr2ogr in several
# encodings, and Shapelib's dbfcreate/dbfadd. Run in this folder.
set -e
ogr2ogr -f "ESRI Shapefile" ogr_points.dbf points.csv
ogr2ogr -f "ESRI Shapefile" -lco ENCODING=CP850 ogr_points_cp850.dbf points.csv -nln ogr_points_cp850
ogr2ogr -f "ESRI Shapefile" -lco ENCODING=CP1252 ogr_cp1252.dbf points_cp.csv -nln ogr_cp1252
ogr2ogr -f "ESRI Shapefile" -lco ENCODING=UTF-8 ogr_utf8.dbf points_cp.csv -nln ogr_utf8
rm -f shapelib_points.dbf
dbfcreate shapelib_points.dbf -s NAME 12 -n NR 5 0 -n H 10 3
dbfadd shapelib_points.dbf "Hochkogel" 101 1234.567
dbfadd shapelib_points.dbf "Kreuz" -42 -3.5
dbfadd shapelib_points.dbf "" 0 0
