^XA
^CI28
^PW812
^LL1218
^LH0,0
^MMT
^FX Corvane - etichetta SDA 10x15 con consegna programmata^FS
^FX Intestazione: servizio e codice servizio^FS
^FO24,24^A0N,34,30^FB560,2,0,L^FDSDA #servizio#^FS
^FO24,100^A0N,24,22^FDData #DepDate#^FS
^FO600,20^GB188,96,3^FS
^FO612,28^A0N,20,18^FDCOD. SERVIZIO^FS
^FO612,54^A0N,56,50^FD#CodiceServizio#^FS
^FO24,128^GB764,3,3^FS
^FX Mittente e collo^FS
^FO24,140^A0N,20,18^FDMITTENTE^FS
^FO24,164^A0N,26,24^FB540,1,0,L^FD#SenderCmpy#^FS
^FO24,194^A0N,24,22^FB540,1,0,L^FD#SenderAddr#^FS
^FO24,222^A0N,24,22^FB540,1,0,L^FD#SenderCap# #SenderCity# (#SenderProvince#)^FS
^FO24,250^A0N,24,22^FB540,1,0,L^FDTel: #SenderTel#^FS
^FO580,140^A0N,20,18^FDCOLLO^FS
^FO580,164^A0N,48,42^FD#NumTaxableUnit#^FS
^FO580,220^A0N,20,18^FDPESO KG^FS
^FO580,244^A0N,34,30^FD#Weight#^FS
^FO24,282^GB764,3,3^FS
^FX Destinatario, con il codice bidimensionale^FS
^FO24,294^A0N,20,18^FDDESTINATARIO^FS
^FO24,320^A0N,36,32^FB560,1,0,L^FD#InvConsigneeCmpy#^FS
^FO24,362^A0N,32,28^FB560,1,0,L^FD#InvConsigneeAddr1#^FS
^FO24,398^A0N,32,28^FB560,1,0,L^FD#InvConsigneeAddr2#^FS
^FO24,436^A0N,40,36^FB560,1,0,L^FD#InvConsigneeCap# #InvConsigneeCity# (#InvConsigneeProvince#) #InvConsigneeNation#^FS
^FO24,484^A0N,26,24^FB560,1,0,L^FDTel: #TelServizio#   Contatto: #dest_contatto#^FS
^FO600,296^BXN,4,200^FD#barcode2dbig#^FS
^FO24,520^GB764,3,3^FS
^FX Note^FS
^FO24,532^A0N,22,20^FB764,1,0,L^FDNote: #InvConsigneeNote1#^FS
^FO24,558^A0N,22,20^FB764,1,0,L^FD#InvConsigneeNote2#^FS
^FO24,588^A0N,24,22^FB370,1,0,L^FD#note_linea_1#^FS
^FO410,588^A0N,24,22^FB370,1,0,L^FD#note_linea_2#^FS
^FO24,616^A0N,24,22^FB370,1,0,L^FD#note_linea_3#^FS
^FO410,616^A0N,24,22^FB370,1,0,L^FD#note_linea_4#^FS
^FO24,644^A0N,24,22^FB764,1,0,L^FD#note_linea_5#^FS
^FO24,676^GB764,3,3^FS
^FX Codice a barre del collo^FS
^FO60,700^BY3,3^BCN,200,N,N,N^FD#codice_collo_corrispondente#^FS
^FO60,910^A0N,34,30^FD#codice_collo_corrispondente#^FS
^FX Consegna programmata^FS
^FO24,960^GB764,3,3^FS
^FO24,972^A0N,22,20^FDCONSEGNA PROGRAMMATA^FS
^FO60,1000^BY3,3^BCN,110,N,N,N^FD#BarcodeServizioConsegnaGiornoDefinito#^FS
^FO500,1030^A0N,40,36^FD#BarcodeServizioConsegnaGiornoDefinito#^FS
^FO24,1128^A0N,20,18^FDCollo mittente #codice_collo_mittente#  Peso #Weigth# kg^FS
^PQ1,0,1,Y
^XZ
