^XA
^CI28
^PW812
^LL812
^LH0,0
^MMT
^FX Corvane - etichetta SDA 10x10^FS
^FX Intestazione: servizio e codice servizio^FS
^FO24,19^A0N,27,24^FB560,2,0,L^FDSDA #servizio#^FS
^FO24,80^A0N,19,18^FDData #DepDate#^FS
^FO600,16^GB188,77,3^FS
^FO612,22^A0N,16,14^FDCOD. SERVIZIO^FS
^FO612,43^A0N,45,40^FD#CodiceServizio#^FS
^FO24,102^GB764,3,3^FS
^FX Mittente e collo^FS
^FO24,112^A0N,16,14^FDMITTENTE^FS
^FO24,131^A0N,21,19^FB540,1,0,L^FD#SenderCmpy#^FS
^FO24,155^A0N,19,18^FB540,1,0,L^FD#SenderAddr#^FS
^FO24,178^A0N,19,18^FB540,1,0,L^FD#SenderCap# #SenderCity# (#SenderProvince#)^FS
^FO24,200^A0N,19,18^FB540,1,0,L^FDTel: #SenderTel#^FS
^FO580,112^A0N,16,14^FDCOLLO^FS
^FO580,131^A0N,38,34^FD#NumTaxableUnit#^FS
^FO580,176^A0N,16,14^FDPESO KG^FS
^FO580,195^A0N,27,24^FD#Weight#^FS
^FO24,226^GB764,3,3^FS
^FX Destinatario, con il codice bidimensionale^FS
^FO24,235^A0N,16,14^FDDESTINATARIO^FS
^FO24,256^A0N,29,26^FB560,1,0,L^FD#InvConsigneeCmpy#^FS
^FO24,290^A0N,26,22^FB560,1,0,L^FD#InvConsigneeAddr1#^FS
^FO24,318^A0N,26,22^FB560,1,0,L^FD#InvConsigneeAddr2#^FS
^FO24,349^A0N,32,29^FB560,1,0,L^FD#InvConsigneeCap# #InvConsigneeCity# (#InvConsigneeProvince#) #InvConsigneeNation#^FS
^FO24,387^A0N,21,19^FB560,1,0,L^FDTel: #TelServizio#   Contatto: #dest_contatto#^FS
^FO600,237^BXN,3,200^FD#barcode2dbig#^FS
^FO24,416^GB764,3,3^FS
^FX Note^FS
^FO24,426^A0N,18,16^FB764,1,0,L^FDNote: #InvConsigneeNote1#^FS
^FO24,446^A0N,18,16^FB764,1,0,L^FD#InvConsigneeNote2#^FS
^FO24,470^A0N,19,18^FB370,1,0,L^FD#note_linea_1#^FS
^FO410,470^A0N,19,18^FB370,1,0,L^FD#note_linea_2#^FS
^FO24,493^A0N,19,18^FB370,1,0,L^FD#note_linea_3#^FS
^FO410,493^A0N,19,18^FB370,1,0,L^FD#note_linea_4#^FS
^FO24,515^A0N,19,18^FB764,1,0,L^FD#note_linea_5#^FS
^FO24,541^GB764,3,3^FS
^FX Codice a barre del collo^FS
^FO60,560^BY3,3^BCN,160,N,N,N^FD#codice_collo_corrispondente#^FS
^FO60,728^A0N,27,24^FD#codice_collo_corrispondente#^FS
^FO24,774^A0N,16,14^FDCollo mittente #codice_collo_mittente#  Peso #Weigth# kg^FS
^PQ1,0,1,Y
^XZ
