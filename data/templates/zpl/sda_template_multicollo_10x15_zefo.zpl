^XA
^CI28
^PW812
^LL1218
^LH0,0
^MMT
^FX Corvane - etichetta SDA 10x15^FS
^FX Intestazione: servizio e codice servizio^FS
^FO24,24^A0N,34,30^FB560,2,0,L^FDSDA #servizio#^FS
^FO24,100^A0N,24,22^FB560,1,0,L^FDData #DepDate#^FS
^FO600,20^GB188,96,3^FS
^FO612,28^A0N,20,18^FB170,1,0,L^FDCOD. SERVIZIO^FS
^FO612,54^A0N,56,50^FB170,1,0,L^FD#CodiceServizio#^FS
^FO24,128^GB764,3,3^FS
^FX Mittente e collo^FS
^FO24,140^A0N,20,18^FB540,1,0,L^FDMITTENTE^FS
^FO24,164^A0N,24,20^FB556,1,0,L^FD#SenderCmpy#^FS
^FO24,192^A0N,22,18^FB556,1,0,L^FD#SenderAddr#^FS
^FO24,218^A0N,22,18^FB556,1,0,L^FD#SenderCap# #SenderCity# (#SenderProvince#)^FS
^FO24,244^A0N,22,18^FB556,1,0,L^FDTel: #SenderTel#^FS
^FO596,140^A0N,20,18^FB192,1,0,L^FDCOLLO^FS
^FO596,164^A0N,40,32^FB192,1,0,L^FD#NumTaxableUnit#^FS
^FO596,212^A0N,20,18^FB192,1,0,L^FDPESO KG^FS
^FO596,236^A0N,34,30^FB192,1,0,L^FD#Weight#^FS
^FO24,282^GB764,3,3^FS
^FX Destinatario^FS
^FO24,294^A0N,20,18^FB764,1,0,L^FDDESTINATARIO^FS
^FO24,318^A0N,32,28^FB764,1,0,L^FD#InvConsigneeCmpy#^FS
^FO24,356^A0N,30,26^FB764,1,0,L^FD#InvConsigneeAddr1##InvConsigneeAddr2#^FS
^FO24,392^A0N,34,28^FB764,1,0,L^FD#InvConsigneeCap# #InvConsigneeCity# (#InvConsigneeProvince#) #InvConsigneeNation#^FS
^FO24,434^A0N,26,22^FB370,1,0,L^FDTel: #TelServizio#^FS
^FO410,434^A0N,26,22^FB378,1,0,L^FDContatto: #dest_contatto#^FS
^FO24,470^GB764,3,3^FS
^FX Note^FS
^FO24,482^A0N,22,18^FB764,1,0,L^FDNote: #InvConsigneeNote1#^FS
^FO24,508^A0N,22,18^FB764,1,0,L^FD#InvConsigneeNote2#^FS
^FO24,536^A0N,24,20^FB764,1,0,L^FD#note_linea_1#^FS
^FO24,564^A0N,24,20^FB764,1,0,L^FD#note_linea_2#^FS
^FO24,592^A0N,24,20^FB370,1,0,L^FD#note_linea_3#^FS
^FO410,592^A0N,24,20^FB378,1,0,L^FD#note_linea_4##note_linea_5#^FS
^FO24,622^GB764,3,3^FS
^FX Codice bidimensionale in un quadrato fisso di 88x88 moduli^FS
^FO524,640^BXN,3,200,88,88^FD#barcode2dbig#^FS
^FO24,640^A0N,22,20^FB480,1,0,L^FDCollo mittente #codice_collo_mittente#^FS
^FO24,668^A0N,22,20^FB480,1,0,L^FDPeso #Weigth# kg^FS
^FX Codice a barre del collo^FS
^FO32,916^BY3,3^BCN,200,N,N,N^FD#codice_collo_corrispondente#^FS
^FO24,1126^A0N,34,30^FB764,1,0,L^FD#codice_collo_corrispondente#^FS
^PQ1,0,1,Y
^XZ
