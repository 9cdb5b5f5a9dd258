import { useState } from "react";

import { useConfirmarPaciente } from "../../kit/accepted_patient";
import { invocar } from "../../bridge/bridge";
import type { PacienteDaLista } from "../../bridge/types";
import { useAcao, useComando } from "../../kit/command_hooks";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import type { PastaDoPaciente } from "../fotos/types";
import { pastasDaJuncao, type PastaDaJuncao } from "./history_view";
import { contar } from "../../kit/numbers";
import { chaveDoPaciente } from "../../kit/patient_search";

const comExames = (p: PastaDaJuncao) => `${p.name} (${contar(p.records, "exame", "exames")})`;

// Look-alike folders of the current patient, and the merge of one into
// another, each named as it is on the disk with its records. The folder
// spelt as typed is kept unless the clinician picks the other. The list is
// read when the panel is mounted (the shell mounts it when a name is typed)
// and again after each merge, which took a folder off it; until that read
// answers, the folders merged are left out. What the merge brought is read
// again by every answer about the patient, as after any store.
export function PainelJuntarCadastros({ nome }: { nome: string }) {
  const [juntados, setJuntados] = useState<string[]>([]);
  const lista = useComando<PacienteDaLista[]>("listar_pacientes", {}, { versao: juntados.length });
  const dados = lista.emDia ? lista.dados : lista.dados?.filter((p) => !juntados.includes(p.name));
  // The folder this name leads to is never a candidate: nothing is offered
  // until the program has said which one it is for this patient. Only a
  // merge changes which folder a name leads to.
  const propria = useComando<PastaDoPaciente | null>(
    "pasta_do_paciente",
    { nome },
    { lerDeNovoAoGuardar: false, versao: juntados.length },
  );
  const pastaConhecida = propria.dados !== null || (propria.emDia && propria.erro === null);
  const acao = useAcao();
  // The account of a merge is shown under the patient it was made for only.
  const [deQuem, setDeQuem] = useState<string | null>(null);
  const estado = deQuem === chaveDoPaciente(nome) ? acao.estado : null;
  const [escolhidas, setEscolhidas] = useState<{ de: string | null; para: string | null }>({ de: null, para: null });
  const [confirmacao, setConfirmacao] = useState("");
  const confirmarPaciente = useConfirmarPaciente(nome);

  const { pastas, fica } = pastaConhecida ? pastasDaJuncao(dados ?? [], nome, propria.dados) : { pastas: [], fica: null };
  // The account of the merge that took the last candidate stays until it goes.
  if (pastas.length < 2 || !fica)
    return estado ? (
      <Painel titulo="Juntar cadastros">
        <Aviso estado={estado} />
      </Painel>
    ) : null;
  const para = pastas.find((p) => p.name === escolhidas.para) ?? fica;
  const outras = pastas.filter((p) => p !== para);
  const de = outras.find((p) => p.name === escolhidas.de) ?? outras[0];
  // Keeping the folder that was to go sends the one that was to stay.
  const escolherPara = (nomeDaPasta: string) =>
    setEscolhidas({ para: nomeDaPasta, de: nomeDaPasta === de.name ? para.name : de.name });

  const pedido = `Digite ${de.name} para confirmar`;

  const juntar = () =>
    acao.executar("Cadastros juntados.", async () => {
      setDeQuem(chaveDoPaciente(nome));
      if ((await confirmarPaciente()) === null) return null;
      const texto = await invocar<string>("juntar_pacientes", { de: de.name, para: para.name, confirmacao });
      setConfirmacao("");
      setJuntados((j) => [...j, de.name]);
      setEscolhidas({ de: null, para: null });
      return texto;
    });

  return (
    <Painel titulo="Juntar cadastros">
      <Aviso estado={estado} />
      <p className="nota">
        Há {outras.length === 1 ? "outro cadastro parecido" : "outros cadastros parecidos"} com este nome, em{" "}
        {outras.length === 1 ? "outra pasta" : "outras pastas"}. Juntar traz exames, fotos e laudos da pasta{" "}
        <strong>{comExames(de)}</strong> para a pasta <strong>{comExames(para)}</strong>, que fica; a pasta{" "}
        {de.name} sai da lista, vazia é apagada e com sobra vai para “Arquivados”.
      </p>
      <div className="acoes">
        <label className="campo linha-retorno">
          <span>Juntar a pasta</span>
          <select value={de.name} onChange={(e) => setEscolhidas({ para: para.name, de: e.target.value })}>
            {outras.map((p) => (
              <option key={p.name} value={p.name}>
                {comExames(p)}
              </option>
            ))}
          </select>
        </label>
        <label className="campo linha-retorno">
          <span>na pasta</span>
          <select value={para.name} onChange={(e) => escolherPara(e.target.value)}>
            {pastas.map((p) => (
              <option key={p.name} value={p.name}>
                {comExames(p)}
              </option>
            ))}
          </select>
        </label>
        <input
          type="text"
          value={confirmacao}
          placeholder={pedido}
          // Wide enough for the whole request, whatever the name's length.
          size={pedido.length}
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
