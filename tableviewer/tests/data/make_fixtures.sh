#!/bin/sh
# Rebuilds the dBase files written by another program (GDAL's ogr2ogr) from
# points.csv and its column types in points.csvt. Run in this folder.
set -e
ogr2ogr -f "ESRI Shapefile" ogr_points.dbf points.csv
ogr2ogr -f "ESRI Shapefile" -lco ENCODING=CP850 ogr_points_cp850.dbf points.csv -nln ogr_points_cp850
