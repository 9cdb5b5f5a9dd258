import { useState } from "react";

import { useConfirmarPaciente } from "../../kit/accepted_patient";
import { invocar } from "../../bridge/bridge";
import type { PacienteDaLista } from "../../bridge/types";
import { useAcao, useComando } from "../../kit/command_hooks";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import type { PastaDoPaciente } from "../fotos/types";
import { cadastrosParecidos } from "./history_view";
import { contar } from "../../kit/numbers";

// Look-alike folders of the current patient, and the merge into this one.
// The list is read when the panel is mounted (the shell mounts it when a
// name is typed) and again after each merge, which took a folder off it;
// until that read answers, the folders merged are left out. What the merge
// brought is read again by every answer about the patient, as after any store.
export function PainelJuntarCadastros({ nome }: { nome: string }) {
  const [juntados, setJuntados] = useState<string[]>([]);
  const lista = useComando<PacienteDaLista[]>("listar_pacientes", {}, { versao: juntados.length });
  const dados = lista.emDia ? lista.dados : lista.dados?.filter((p) => !juntados.includes(p.name));
  // The folder this name leads to is never a candidate: nothing is offered
  // until the program has said which one it is for this patient. A store
  // never changes which folder a name leads to, so it is not asked again.
  const propria = useComando<PastaDoPaciente | null>("pasta_do_paciente", { nome }, { lerDeNovoAoGuardar: false });
  const pastaConhecida = propria.dados !== null || (propria.emDia && propria.erro === null);
  const { executar, estado } = useAcao();
  const [escolhido, setEscolhido] = useState<string | null>(null);
  const [confirmacao, setConfirmacao] = useState("");
  const confirmarPaciente = useConfirmarPaciente(nome);

  const candidatos = pastaConhecida ? cadastrosParecidos(dados ?? [], nome, propria.dados) : [];
  // The account of the merge that took the last candidate stays until it goes.
  if (candidatos.length === 0)
    return estado ? (
      <Painel titulo="Juntar cadastros">
        <Aviso estado={estado} />
      </Painel>
    ) : null;
  const de = candidatos.find((c) => c.name === escolhido) ?? candidatos[0];

  const juntar = () =>
    executar("Cadastros juntados.", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      const texto = await invocar<string>("juntar_pacientes", { de: de.name, para: paraQuem, confirmacao });
      setConfirmacao("");
      setJuntados((j) => [...j, de.name]);
      return texto;
    });

  return (
    <Painel titulo="Juntar cadastros">
      <Aviso estado={estado} />
      <p className="nota">
        Há {candidatos.length === 1 ? "outro cadastro parecido" : "outros cadastros parecidos"} com este nome. Juntar
        traz exames, fotos e laudos para <strong>{nome.trim()}</strong>; a pasta antiga sai da lista, vazia é apagada e
        com sobra vai para “Arquivados”.
      </p>
      <div className="acoes">
        <label className="campo linha-retorno">
          <span>Juntar o cadastro</span>
          <select value={de.name} onChange={(e) => setEscolhido(e.target.value)}>
            {candidatos.map((c) => (
              <option key={c.name} value={c.name}>
                {c.name} ({contar(c.records, "exame", "exames")})
              </option>
            ))}
          </select>
        </label>
        <input
          type="text"
          value={confirmacao}
          placeholder={`Digite ${de.name} para confirmar`}
          autoComplete="off"
          onChange={(e) => setConfirmacao(e.target.value)}
        />
        <button type="button" disabled={confirmacao.trim() === ""} onClick={() => void juntar()}>
          Juntar
        </button>
      </div>
    </Painel>
  );
}
