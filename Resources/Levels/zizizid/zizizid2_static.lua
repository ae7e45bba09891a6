-- zizizid2: static objects. The fire level builds its floors, columns and chains itself.
Static = {}
