INSERT INTO hoehen (datum,typ,name,pnr,nr,rw,hw,h,mt,zust,geom,srid,a,vat) VALUES('31.02.2019', 'N', 'L1', '4714', 4714, 1, 1, 1, 2, 'gut', ST_GeomFromText('POINT(1 1)',25833), 0, 'HP');
