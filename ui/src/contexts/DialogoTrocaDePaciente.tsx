import { useEffect, useRef } from "react";

// The patient-change guard's question: clear what belongs to the previous
// name, or keep it because only the spelling changed.
export function DialogoTrocaDePaciente({
  de,
  para,
  gravando,
  aoLimpar,
  aoManter,
}: {
  de: string;
  para: string;
  gravando: boolean;
  aoLimpar: () => void;
  aoManter: () => void;
}) {
  const limpar = useRef<HTMLButtonElement>(null);
  useEffect(() => limpar.current?.focus(), []);
  return (
    <div className="cortina">
      <div className="ajuda-atalhos troca-de-paciente" role="alertdialog" aria-labelledby="titulo-troca">
        <h2 id="titulo-troca">Trocou de paciente?</h2>
        <p>
          O nome mudou de <strong>{de}</strong> para <strong>{para}</strong>, e a tela ainda tem dados preenchidos
          {gravando ? ", com a gravação em andamento" : ""}. Se forem de {de}, guardá-los agora iria para a pasta de{" "}
          {para}.
        </p>
        <div className="acoes">
          <button type="button" ref={limpar} onClick={aoLimpar}>
            Limpar tudo{gravando ? " e parar a gravação" : ""}
          </button>
          <button type="button" className="secundario" onClick={aoManter}>
            Manter: é a mesma pessoa, só corrigi o nome
          </button>
        </div>
        <p className="nota">
          Limpar apaga a transcrição, o prontuário estruturado e os campos desta tela que não foram guardados. O que já
          está guardado na pasta de {de} não é tocado.
        </p>
      </div>
    </div>
  );
}
