import { useState } from "react";

import { invocar } from "../../bridge/bridge";
import type { PacienteDaLista } from "../../bridge/types";
import { useAcao, useComando } from "../../kit/command_hooks";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import type { PastaDoPaciente } from "../fotos/types";
import { cadastrosParecidos } from "./history_view";
import { contar } from "../../kit/numbers";

// Look-alike folders of the current patient, and the merge into this one.
// The list is read once per mount: the shell mounts the panel when a name
// is typed. What the merge brought is read again by every answer about the
// patient, as after any store.
export function PainelJuntarCadastros({ nome }: { nome: string }) {
  const { dados } = useComando<PacienteDaLista[]>("listar_pacientes", {});
  // The folder this name leads to is never a candidate: nothing is offered
  // until the program has said which one it is for this patient. A store
  // never changes which folder a name leads to, so it is not asked again.
  const propria = useComando<PastaDoPaciente | null>("pasta_do_paciente", { nome }, { lerDeNovoAoGuardar: false });
  const pastaConhecida = propria.dados !== null || (propria.emDia && propria.erro === null);
  const { executar, estado } = useAcao();
  const [escolhido, setEscolhido] = useState<string | null>(null);
  const [confirmacao, setConfirmacao] = useState("");

  const candidatos = pastaConhecida ? cadastrosParecidos(dados ?? [], nome, propria.dados) : [];
  if (candidatos.length === 0) return null;
  const de = candidatos.find((c) => c.name === escolhido) ?? candidatos[0];

  const juntar = () =>
    executar("Cadastros juntados.", async () => {
      const texto = await invocar<string>("juntar_pacientes", { de: de.name, para: nome, confirmacao });
      setConfirmacao("");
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
