^XA
^CI28
^PW812
^LL812
^LH0,0
^MMT
^FX Corvane - etichetta SDA 10x10 con consegna programmata^FS
^FX Intestazione: servizio e codice servizio^FS
^FO24,14^A0N,26,22^FB560,2,0,L^FDSDA #servizio#^FS
^FO24,74^A0N,18,16^FB560,1,0,L^FDData #DepDate#^FS
^FO600,12^GB188,76,3^FS
^FO612,18^A0N,16,14^FB170,1,0,L^FDCOD. SERVIZIO^FS
^FO612,38^A0N,44,40^FB170,1,0,L^FD#CodiceServizio#^FS
^FO24,96^GB764,3,3^FS
^FX Mittente e collo^FS
^FO24,104^A0N,14,12^FB540,1,0,L^FDMITTENTE^FS
^FO24,120^A0N,18,15^FB556,1,0,L^FD#SenderCmpy#^FS
^FO24,140^A0N,18,15^FB556,1,0,L^FD#SenderAddr#^FS
^FO24,160^A0N,18,15^FB556,1,0,L^FD#SenderCap# #SenderCity# (#SenderProvince#)^FS
^FO24,180^A0N,18,15^FB556,1,0,L^FDTel: #SenderTel#^FS
^FO596,104^A0N,14,12^FB192,1,0,L^FDCOLLO^FS
^FO596,120^A0N,32,26^FB192,1,0,L^FD#NumTaxableUnit#^FS
^FO596,156^A0N,14,12^FB192,1,0,L^FDPESO KG^FS
^FO596,172^A0N,28,24^FB192,1,0,L^FD#Weight#^FS
^FO24,204^GB764,3,3^FS
^FX Destinatario^FS
^FO24,212^A0N,14,12^FB764,1,0,L^FDDESTINATARIO^FS
^FO24,228^A0N,28,24^FB764,1,0,L^FD#InvConsigneeCmpy#^FS
^FO24,260^A0N,26,22^FB764,1,0,L^FD#InvConsigneeAddr1##InvConsigneeAddr2#^FS
^FO24,290^A0N,28,24^FB764,1,0,L^FD#InvConsigneeCap# #InvConsigneeCity# (#InvConsigneeProvince#) #InvConsigneeNation#^FS
^FO24,322^A0N,22,18^FB370,1,0,L^FDTel: #TelServizio#^FS
^FO410,322^A0N,22,18^FB378,1,0,L^FDContatto: #dest_contatto#^FS
^FO24,350^GB764,3,3^FS
^FX Note^FS
^FO24,358^A0N,18,15^FB764,1,0,L^FDNote: #InvConsigneeNote1#^FS
^FO24,378^A0N,18,15^FB764,1,0,L^FD#InvConsigneeNote2#^FS
^FO24,400^GB764,3,3^FS
^FX Codice bidimensionale in un quadrato fisso di 88x88 moduli^FS
^FO524,410^BXN,3,200,88,88^FD#barcode2dbig#^FS
^FO24,410^A0N,20,16^FB480,1,0,L^FD#note_linea_1#^FS
^FO24,432^A0N,20,16^FB480,1,0,L^FD#note_linea_2#^FS
^FO24,454^A0N,20,16^FB480,1,0,L^FD#note_linea_3#^FS
^FO24,476^A0N,20,16^FB480,1,0,L^FD#note_linea_4##note_linea_5#^FS
^FO24,500^A0N,18,15^FB480,1,0,L^FDCollo mittente #codice_collo_mittente#  Peso #Weigth# kg^FS
^FX Consegna programmata^FS
^FO24,526^A0N,18,16^FB480,1,0,L^FD#ServizioConsegna#^FS
^FO24,548^BY2,3^BCN,84,N,N,N^FD#BarcodeServizioConsegnaGiornoDefinito#^FS
^FO24,638^A0N,26,22^FB480,1,0,L^FD#BarcodeServizioConsegnaGiornoDefinito#^FS
^FX Codice a barre del collo^FS
^FO24,684^BY2,3^BCN,86,N,N,N^FD#codice_collo_corrispondente#^FS
^FO24,776^A0N,26,22^FB764,1,0,L^FD#codice_collo_corrispondente#^FS
^PQ1,0,1,Y
^XZ
