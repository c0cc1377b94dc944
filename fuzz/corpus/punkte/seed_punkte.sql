INSERT INTO hoehen (datum,typ,name,pnr,nr,rw,hw,h,mt,zust,geom,srid,a,vat) VALUES('01.06.2017', 'N', 'L1', '4711', 4711, 391390.7, 5817855.241, 100.01, 2, 'gut', ST_GeomFromText('POINT(391390.7 5817855.241)',25833), 0, 'HP');
INSERT INTO hoehen (datum,typ,name,pnr,nr,rw,hw,h,mt,zust,geom,srid,a,vat) VALUES('01.06.2019', 'N', 'L1', '4711', 4711, 391390.7, 5817855.241, 100, 2, 'gut', ST_GeomFromText('POINT(391390.7 5817855.241)',25833), 0, 'HP');

INSERT INTO hoehen (datum,typ,name,pnr,nr,rw,hw,h,mt,zust,geom,srid,a,vat) VALUES('01.06.2018', 'N', 'L1', '4711', 4711, 391390.7, 5817855.241, 100.005, 2, 'gut', ST_GeomFromText('POINT(391390.7 5817855.241)',25833), 0, 'HP');
INSERT INTO hoehen (datum,typ,name,pnr,nr,rw,hw,h,mt,zust,geom,srid,a,vat) VALUES('2019-06-01', 'N', 'L1', '4712', 4712, 0.5, 0.5, 35.00041, 2, 'gut', ST_GeomFromText('POINT(0.5 0.5)',25833), 0, 'HP');
INSERT INTO hoehen (datum,typ,name,pnr,nr,rw,hw,h,mt,zust,geom,srid,a,vat) VALUES('12.03.2020', 'N', 'L1', '4713', 4713, 391400, 5817800, 33.95, 2, 'gut, gesichert', ST_GeomFromText('POINT(391400 5817800)',25833), 0, 'AP');
-- kein Eintrag
